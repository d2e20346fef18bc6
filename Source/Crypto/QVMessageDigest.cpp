#include "Crypto/QVMessageDigest.h"

#include "Core/QVError.h"
#include "Crypto/QVBase64.h"
#include "Crypto/QVMDC2.h"
#include "Crypto/QVOpenSSL.h"
#include "Crypto/QVSHA0.h"

namespace quilvane {

namespace {

template <int nid>
Bytes LibraryDigest(ByteView data)
{
    return CommonDigest(nid, data);
}

Bytes Decoded(std::string_view text, long encoding, short error)
try {
    if (encoding == kEncodingHex)
        return HexDecode(text);
    if (encoding == kEncodingBase64)
        return Base64_Decode(text);
    return {text.begin(), text.end()};
} catch (const std::invalid_argument&) {
    throw QVPlugin_Exception(error);
}

} // namespace

Bytes QVDigestAlgorithm::hmac(ByteView key, ByteView message) const
{
    auto block = key.size() > block_size ? digest(key) : Bytes(key.begin(), key.end());
    block.resize(block_size); // Cuts as well as pads: an MDC-2 digest is longer than its block.
    const auto keyed_digest = [&](char pad, ByteView data) {
        auto input = block;
        for (char& byte : input)
            byte ^= pad;
        input.insert(input.end(), data.begin(), data.end());
        return digest(input);
    };
    return keyed_digest(0x5C, keyed_digest(0x36, message));
}

QVDigestAlgorithm message_digest_algorithm(long number)
{
    switch (number) {
    case kDigestMD5:
        return {LibraryDigest<NID_md5>, 64};
    case kDigestSHA256:
        return {LibraryDigest<NID_sha256>, 64};
    case kDigestMDC2:
        return {MDC2, kMDC2BlockSize};
    case kDigestSHA0:
        return {SHA0, kSHA0BlockSize};
    case kDigestSHA1:
        return {LibraryDigest<NID_sha1>, 64};
    case kDigestSHA224:
        return {LibraryDigest<NID_sha224>, 64};
    case kDigestSHA384:
        return {LibraryDigest<NID_sha384>, 128};
    case kDigestSHA512:
        return {LibraryDigest<NID_sha512>, 128};
    default:
        throw QVPlugin_Exception(kDigestAlgorithmError);
    }
}

std::string encode_digest(ByteView digest, long encoding)
{
    return encoding == kEncodingBase64 ? Base64_Encode(digest) : HexEncode(digest, LetterCase::kUpper);
}

std::string message_digest(ByteView text, long algorithm, long encoding)
{
    return encode_digest(message_digest_algorithm(algorithm).digest(text), encoding);
}

std::string HMAC(std::string_view message, long algorithm, long output_encoding, std::string_view key,
                 long input_encoding)
{
    const auto digest = message_digest_algorithm(algorithm);
    const auto key_bytes = Decoded(key, input_encoding, kHMACKeyDecodeError);
    const auto message_bytes = Decoded(message, input_encoding, kHMACMessageDecodeError);
    return encode_digest(digest.hmac(key_bytes, message_bytes), output_encoding);
}

} // namespace quilvane
