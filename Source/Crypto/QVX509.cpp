#include "Crypto/QVX509.h"

#include "Core/QVBytes.h"
#include "Crypto/QVBio.h"

#include <ctime>

namespace quilvane {

QVX509::QVX509()
{
    constexpr int kDaysValid = 5 * 365;
    const QVOpenSSLScope openssl;
    certificate_.reset(X509_new_ex(openssl.context(), nullptr));
    openssl.check(certificate_ && ASN1_INTEGER_set(X509_get_serialNumber(certificate_.get()), 1));

    auto now = std::time(nullptr);
    openssl.check(X509_time_adj_ex(X509_getm_notBefore(certificate_.get()), 0, 0, &now) &&
                  X509_time_adj_ex(X509_getm_notAfter(certificate_.get()), kDaysValid, 0, &now));
}

void QVX509::set_private_key(EVP_PKEY* key)
{
    const QVOpenSSLScope openssl;
    openssl.check(X509_set_pubkey(certificate_.get(), key));
    private_key_ = key;
}

void QVX509::add_name_entry(const std::string& field, const std::string& value)
{
    if (field.empty() || value.empty())
        return;
    const QVOpenSSLScope openssl;
    openssl.check(
        X509_NAME_add_entry_by_txt(subject_name(), field.c_str(), MBSTRING_UTF8, AsUnsigned(value.c_str()), -1, -1, 0));
}

std::string QVX509::generate()
{
    const QVOpenSSLScope openssl;
    openssl.check(private_key_ && X509_set_issuer_name(certificate_.get(), subject_name()) &&
                  X509_sign(certificate_.get(), private_key_, EVP_sha1()) > 0);
    return QVBio().extract(certificate_.get());
}

} // namespace quilvane
