/*
 * Signs requests with an RSA key and makes such keys. Unlike QVOAuth::sign_url(), sign_url() here
 * leaves address and body alone and puts the protocol's parameters and the signature in the
 * Authorization header for the thread's next transfer. The consumer's secret is the private key.
 */
#include "Network/QVXero.h"

#include "Core/QVError.h"
#include "Crypto/QVBase64.h"
#include "Crypto/QVBio.h"
#include "Crypto/QVSignature.h"
#include "Network/QVTransferSettings.h"

#include <openssl/core_names.h>

namespace quilvane {

namespace {

Key GenerateKey()
{
    unsigned bits = 1024;
    unsigned exponent = 3;
    // The settings point to bits and exponent, so both must live until EVP_PKEY_CTX_set_params()
    // has read them.
    const OSSL_PARAM settings[] = {OSSL_PARAM_construct_uint(OSSL_PKEY_PARAM_RSA_BITS, &bits),
                                   OSSL_PARAM_construct_uint(OSSL_PKEY_PARAM_RSA_E, &exponent),
                                   OSSL_PARAM_construct_end()};

    const QVOpenSSLScope openssl;
    const Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free> generator(
        EVP_PKEY_CTX_new_from_name(openssl.context(), "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    // The steps depend on each other, and && stops at the first that fails.
    openssl.check(generator && EVP_PKEY_keygen_init(generator.get()) > 0 &&
                  EVP_PKEY_CTX_set_params(generator.get(), settings) > 0 &&
                  EVP_PKEY_generate(generator.get(), &key) > 0);
    return Key(key);
}

} // namespace

int QVXero::sign_url(std::string& url, std::string& post_args, std::string_view http_method) const
{
    const auto target = parse_url(url);
    if (!target)
        return kOAuthSigningError;

    // The consumer key doubles as the token, so no token has to be fetched first.
    auto protocol = protocol_parameters("RSA-SHA1", consumer_.key);
    // Another kind of body is left out of the signature, not refused.
    const auto body = is_form(post_args) ? ParseForm(post_args) : QVForm();
    const auto base = signature_base(http_method, target->base_url, Concatenated({target->query, body, protocol}));
    Bytes signature;
    if (Attempt([&] { signature = SignatureGenerate_RSA(base, consumer_.secret, "SHA1", ""); }) != kNoError)
        return kOAuthSigningError;

    protocol.emplace_back("oauth_signature", Base64_Encode(signature));
    g_http_custom_headers["Authorization"] = "OAuth " + FormAsText(protocol, ", ", "\"");
    return kNoError;
}

std::string xero_generate_key_pair(QVX509& certificate)
{
    const auto key = GenerateKey();
    certificate.set_private_key(key.get());
    return QVBio().extract(key.get()) + certificate.generate();
}

} // namespace quilvane
