#include "Crypto/QVBio.h"

#include <openssl/pem.h>

namespace quilvane {

QVBio::QVBio()
{
    const QVOpenSSLScope openssl;
    bio_.reset(BIO_new(BIO_s_mem()));
    openssl.check(bio_ != nullptr);
}

std::string QVBio::extract()
{
    std::string text(BIO_ctrl_pending(bio_.get()), '\0');
    std::size_t size = 0;
    BIO_read_ex(bio_.get(), text.data(), text.size(), &size);
    text.resize(size);
    return text;
}

std::string QVBio::extract(const X509* certificate)
{
    const QVOpenSSLScope openssl;
    openssl.check(PEM_write_bio_X509(bio_.get(), certificate));
    return extract();
}

std::string QVBio::extract(const EVP_PKEY* key)
{
    const QVOpenSSLScope openssl;
    openssl.check(PEM_write_bio_PrivateKey(bio_.get(), key, nullptr, nullptr, 0, nullptr, nullptr));
    return extract();
}

} // namespace quilvane
