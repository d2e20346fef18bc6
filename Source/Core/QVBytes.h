#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilvane {

using Bytes = std::vector<char>;

/// Bytes that someone else owns. Bytes, std::string and std::string_view all convert to it.
using ByteView = std::span<const char>;

inline std::string_view AsText(ByteView bytes)
{
    return {bytes.data(), bytes.size()};
}

/// The same memory, for the C libraries that take unsigned bytes.
inline const unsigned char* AsUnsigned(const char* bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes);
}

inline unsigned char* AsUnsigned(char* bytes)
{
    return reinterpret_cast<unsigned char*>(bytes);
}

enum class LetterCase { kLower, kUpper };

/// Two digits per byte, the high one first.
std::string HexEncode(ByteView bytes, LetterCase letters);

/// Reads digits of either case. Throws std::invalid_argument for an odd number of them or any other character.
Bytes HexDecode(std::string_view hex);

} // namespace quilvane
