#include "Crypto/QVPasswordAES.h"

#include "Core/QVError.h"
#include "Crypto/QVBase64.h"
#include "Crypto/QVCipher.h"
#include "Crypto/QVOpenSSL.h"

#include <algorithm>
#include <array>

namespace quilvane {

namespace {

constexpr auto kCipher = "AES-256-CFB";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIVSize = 16;
constexpr char kSeparator = '\r';

struct KeyAndIV {
    std::array<char, kKeySize> key;
    std::array<char, kIVSize> iv;
};

KeyAndIV GenerateKeyAndInputVector(const std::string& password)
{
    constexpr int kRounds = 5;
    const QVOpenSSLScope openssl;
    const auto cipher = openssl.cipher(kCipher);
    const auto digest = openssl.digest("SHA1");
    KeyAndIV derived;
    if (!cipher || !digest ||
        EVP_BytesToKey(cipher.get(), digest.get(), nullptr, AsUnsigned(password.data()),
                       static_cast<int>(password.size()), kRounds, AsUnsigned(derived.key.data()),
                       AsUnsigned(derived.iv.data())) != kKeySize)
        throw QVPlugin_Exception(kAESKeyDerivationError);
    return derived;
}

Bytes Encrypt_AES(ByteView key, ByteView text, ByteView iv)
{
    return RunCipher({true, kAESInitError, kAESEncryptError, kUnexpectedError}, kCipher, text, key, iv, false);
}

Bytes Decrypt_AES(ByteView key, ByteView data, ByteView iv)
{
    return RunCipher({false, kAESInitError, kAESDecryptError, kUnexpectedError}, kCipher, data, key, iv, false);
}

} // namespace

std::string EncryptWithPassword(const std::string& password, ByteView text)
{
    auto [key, iv] = GenerateKeyAndInputVector(password);
    std::ranges::replace(iv, kSeparator, '\n');
    const auto encrypted = Encrypt_AES(key, text, iv);

    Bytes payload(iv.begin(), iv.end());
    payload.push_back(kSeparator);
    payload.insert(payload.end(), encrypted.begin(), encrypted.end());
    return Base64_Encode(payload);
}

Bytes DecryptWithPassword(const std::string& password, std::string_view encrypted)
{
    const auto payload = Base64_Decode(encrypted);
    const auto separator = AsText(payload).find(kSeparator);
    if (separator == std::string_view::npos || separator < kIVSize)
        throw QVPlugin_Exception(kAESFormatError);

    const ByteView parts = payload;
    return Decrypt_AES(GenerateKeyAndInputVector(password).key, parts.subspan(separator + 1), parts.first(kIVSize));
}

} // namespace quilvane
