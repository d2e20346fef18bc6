#include "Crypto/QVCipher.h"

#include "Core/QVError.h"
#include "Crypto/QVOpenSSL.h"

#include <utility>

namespace quilvane {

namespace {

constexpr QVCipherOperation kEncrypt{true, kCipherEncryptInitError, kCipherEncryptUpdateError,
                                     kCipherEncryptFinalError};
constexpr QVCipherOperation kDecrypt{false, kCipherDecryptInitError, kCipherDecryptUpdateError,
                                     kCipherDecryptFinalError};

Cipher cipher_from_name(const QVOpenSSLScope& openssl, const std::string& name)
{
    auto cipher = openssl.cipher(name.empty() ? "AES-256-CFB" : name);
    if (!cipher)
        throw QVPlugin_Exception(kCipherNameError);
    return cipher;
}

/// Without its tag nobody can decrypt the output of SIV. A CBC cipher that says it authenticates is one stitched to an
/// HMAC for TLS records: without a MAC key and a record header it neither pads nor checks anything, so what it gives
/// is neither the padded CBC that was asked for nor authenticated.
bool IsUsable(const EVP_CIPHER* cipher)
{
    const int mode = EVP_CIPHER_get_mode(cipher);
    const bool authenticates = EVP_CIPHER_get_flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER;
    return mode != EVP_CIPH_SIV_MODE && !(mode == EVP_CIPH_CBC_MODE && authenticates);
}

/// Key wrapping has no form for empty data, and a CCM decryption of none would be the only one to pass unchecked.
bool RefusesEmptyData(const QVCipherOperation& operation, const EVP_CIPHER* cipher)
{
    const int mode = EVP_CIPHER_get_mode(cipher);
    return mode == EVP_CIPH_WRAP_MODE || (mode == EVP_CIPH_CCM_MODE && !operation.encrypts);
}

bool SetKeySize(EVP_CIPHER_CTX* context, std::size_t size)
{
    if (size == 0 || !std::in_range<int>(size))
        return false;
    return EVP_CIPHER_CTX_get_key_length(context) == 0 ||
           EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(size)) > 0;
}

CipherContext Start(const QVCipherOperation& operation, const EVP_CIPHER* cipher, ByteView key, ByteView iv,
                    bool padding)
{
    const int iv_size = EVP_CIPHER_get_iv_length(cipher);
    if (iv_size > 0 && std::cmp_not_equal(iv_size, iv.size()))
        throw QVPlugin_Exception(kCipherIVLengthError);

    CipherContext context(Allocated(EVP_CIPHER_CTX_new()));
    Require(IsUsable(cipher) &&
                EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, operation.encrypts, nullptr),
            operation.init_error);
    if (EVP_CIPHER_get_mode(cipher) == EVP_CIPH_CCM_MODE) // It asks for 12 bytes, but unless told so uses only 7.
        Require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_IVLEN, iv_size, nullptr), operation.init_error);
    EVP_CIPHER_CTX_set_padding(context.get(), padding); // Fails for some of the ciphers that never pad.
    Require(SetKeySize(context.get(), key.size()), kCipherKeyLengthError);
    Require(EVP_CipherInit_ex2(context.get(), nullptr, AsUnsigned(key.data()),
                               iv_size > 0 ? AsUnsigned(iv.data()) : nullptr, operation.encrypts, nullptr),
            operation.init_error);
    return context;
}

} // namespace

Bytes RunCipher(const QVCipherOperation& operation, const std::string& name, ByteView data, ByteView key, ByteView iv,
                bool padding)
{
    const QVOpenSSLScope openssl;
    const auto cipher = cipher_from_name(openssl, name);
    const auto context = Start(operation, cipher.get(), key, iv, padding);
    if (data.empty() && RefusesEmptyData(operation, cipher.get()))
        throw QVPlugin_Exception(operation.update_error);

    const auto capacity = data.size() + EVP_MAX_BLOCK_LENGTH;
    if (!std::in_range<int>(capacity))
        throw QVPlugin_Exception(kCipherDataSizeError);
    Bytes output(capacity);

    // All in one update: key wrapping, XTS, CCM and cipher text stealing allow no second one.
    int body = 0;
    int tail = 0;
    Require(EVP_CipherUpdate(context.get(), AsUnsigned(output.data()), &body, AsUnsigned(data.data()),
                             static_cast<int>(data.size())),
            operation.update_error);
    Require(EVP_CipherFinal_ex(context.get(), AsUnsigned(output.data()) + body, &tail), operation.final_error);
    output.resize(body + tail);
    return output;
}

Bytes CipherEncrypt(const std::string& cipher, ByteView data, ByteView key, ByteView iv, bool padding)
{
    return RunCipher(kEncrypt, cipher, data, key, iv, padding);
}

Bytes CipherDecrypt(const std::string& cipher, ByteView data, ByteView key, ByteView iv, bool padding)
{
    return RunCipher(kDecrypt, cipher, data, key, iv, padding);
}

} // namespace quilvane
