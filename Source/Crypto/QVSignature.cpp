#include "Crypto/QVSignature.h"

#include "Core/QVError.h"
#include "Crypto/QVOpenSSL.h"

#include <openssl/pem.h>

#include <utility>

namespace quilvane {

namespace {

using DigestContext = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;

/// Every PEM reader is given this, since without a callback the library asks on the host's terminal.
int private_key_password_callback(char* buffer, int capacity, int, void* user_data)
{
    const auto password = user_data ? *static_cast<const std::string_view*>(user_data) : "";
    // No password is -1, because the library would try a size of 0 as an empty one.
    if (password.empty() || std::cmp_greater(password.size(), capacity))
        return -1;
    return static_cast<int>(password.copy(buffer, password.size()));
}

Bio Reader(const std::string& key)
{
    Bio reader(BIO_new_mem_buf(key.c_str(), -1));
    if (!reader)
        throw QVPlugin_Exception(kRSAKeyBufferError);
    return reader;
}

Key ReadPrivateKey(const QVOpenSSLScope& openssl, const std::string& text, std::string_view password)
{
    Key key(PEM_read_bio_PrivateKey_ex(Reader(text).get(), nullptr, private_key_password_callback, &password,
                                       openssl.context(), nullptr));
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA"))
        throw QVPlugin_Exception(kRSAPrivateKeyError);
    return key;
}

Key ReadPublicKey(const QVOpenSSLScope& openssl, const std::string& text)
{
    Key key(PEM_read_bio_PUBKEY_ex(Reader(text).get(), nullptr, private_key_password_callback, nullptr,
                                   openssl.context(), nullptr));
    if (!key)
        throw QVPlugin_Exception(kRSAPublicKeyError);
    return key;
}

Digest digest_from_name(const QVOpenSSLScope& openssl, const std::string& name)
{
    auto digest = openssl.digest(name.empty() ? "SHA256" : name);
    if (!digest)
        throw QVPlugin_Exception(kDigestNameError);
    return digest;
}

DigestContext Digested(ByteView data, const Digest& digest, short init_error, short update_error)
{
    DigestContext context(Allocated(EVP_MD_CTX_new()));
    Require(EVP_DigestInit_ex2(context.get(), digest.get(), nullptr), init_error);
    Require(EVP_DigestUpdate(context.get(), data.data(), data.size()), update_error);
    return context;
}

} // namespace

Bytes SignatureGenerate_RSA(ByteView data, const std::string& key, const std::string& algorithm,
                            std::string_view password)
{
    const QVOpenSSLScope openssl;
    const auto signer = ReadPrivateKey(openssl, key, password);
    const auto digest = Digested(data, digest_from_name(openssl, algorithm), kRSASignDigestError, kRSASignDigestError);

    Bytes signature(EVP_PKEY_get_size(signer.get()));
    unsigned size = 0;
    Require(
        EVP_SignFinal_ex(digest.get(), AsUnsigned(signature.data()), &size, signer.get(), openssl.context(), nullptr),
        kRSASignError);
    signature.resize(size);
    return signature;
}

bool SignatureVerify_RSA(ByteView data, const std::string& key, ByteView signature, const std::string& algorithm)
{
    const QVOpenSSLScope openssl;
    const auto signer = ReadPublicKey(openssl, key);
    const auto digest =
        Digested(data, digest_from_name(openssl, algorithm), kRSAVerifyInitError, kRSAVerifyUpdateError);
    return EVP_VerifyFinal_ex(digest.get(), AsUnsigned(signature.data()), static_cast<unsigned>(signature.size()),
                              signer.get(), openssl.context(), nullptr) == 1;
}

} // namespace quilvane
