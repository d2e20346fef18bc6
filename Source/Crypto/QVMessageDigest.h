#pragma once

// Digests and HMAC, by the numbers that calculations know them by. A failure of the library throws kUnexpectedError.

#include "Core/QVBytes.h"

#include <string>
#include <string_view>

namespace quilvane {

inline constexpr long kDigestMD5 = 1;
inline constexpr long kDigestSHA256 = 2;
inline constexpr long kDigestMDC2 = 4;
inline constexpr long kDigestSHA0 = 6;
inline constexpr long kDigestSHA1 = 7;
inline constexpr long kDigestSHA224 = 8;
inline constexpr long kDigestSHA384 = 9;
inline constexpr long kDigestSHA512 = 10;

inline constexpr long kEncodingNone = 0;
inline constexpr long kEncodingHex = 1;
inline constexpr long kEncodingBase64 = 2;

struct QVDigestAlgorithm {
    Bytes (*digest)(ByteView data);
    std::size_t block_size;

    /// RFC 2104.
    Bytes hmac(ByteView key, ByteView message) const;
};

/// Throws kDigestAlgorithmError for an unknown number.
QVDigestAlgorithm message_digest_algorithm(long number);

/// Base64 when that is asked for, and otherwise upper-case hex.
std::string encode_digest(ByteView digest, long encoding);

std::string message_digest(ByteView text, long algorithm, long encoding);

/// The input encoding holds for the key and the message; any but hex and Base64 takes them as they are.
std::string HMAC(std::string_view message, long algorithm, long output_encoding, std::string_view key,
                 long input_encoding);

} // namespace quilvane
