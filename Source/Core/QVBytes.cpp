#include "Core/QVBytes.h"

#include <array>
#include <stdexcept>

namespace quilvane {

namespace {

constexpr const char* kLowerDigits = "0123456789abcdef";
constexpr const char* kUpperDigits = "0123456789ABCDEF";

/// -1 for a character that is no digit.
constexpr auto kDigitValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (signed char value = 0; value < 16; ++value)
        values[kLowerDigits[value]] = values[kUpperDigits[value]] = value;
    return values;
}();

int DigitValue(char digit)
{
    const int value = kDigitValues[static_cast<unsigned char>(digit)];
    if (value < 0)
        throw std::invalid_argument("not a hexadecimal digit");
    return value;
}

} // namespace

std::string HexEncode(ByteView bytes, LetterCase letters)
{
    const char* const digits = letters == LetterCase::kLower ? kLowerDigits : kUpperDigits;
    std::string hex(2 * bytes.size(), '\0');
    for (char* output = hex.data(); const char byte : bytes) {
        *output++ = digits[byte >> 4 & 0xF];
        *output++ = digits[byte & 0xF];
    }
    return hex;
}

Bytes HexDecode(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("an odd number of hexadecimal digits");
    Bytes bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(DigitValue(hex[2 * i]) << 4 | DigitValue(hex[2 * i + 1]));
    return bytes;
}

} // namespace quilvane
