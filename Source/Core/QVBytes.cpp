#include "Core/QVBytes.h"

namespace quilvane {

std::string HexEncode(ByteView bytes, LetterCase letters)
{
    const char* const digits = letters == LetterCase::kLower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string hex(2 * bytes.size(), '\0');
    for (char* output = hex.data(); const char byte : bytes) {
        *output++ = digits[byte >> 4 & 0xF];
        *output++ = digits[byte & 0xF];
    }
    return hex;
}

} // namespace quilvane
