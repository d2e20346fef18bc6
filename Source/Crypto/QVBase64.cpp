#include "Crypto/QVBase64.h"

#include "Core/QVText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace quilvane {

namespace {

constexpr std::string_view kStandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kURLAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::uint8_t kSkipped = 64;
constexpr std::uint8_t kInvalid = 65;

constexpr auto kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kInvalid);
    for (std::uint8_t value = 0; value < 64; ++value)
        values[kStandardAlphabet[value]] = values[kURLAlphabet[value]] = value;
    for (const char blank : kWhiteSpace)
        values[blank] = kSkipped;
    values['='] = values[','] = 0;
    return values;
}();

std::uint8_t ValueOf(char character)
{
    return kValues[static_cast<unsigned char>(character)];
}

[[noreturn]] void Refuse()
{
    throw std::invalid_argument("not Base64");
}

/// The text without the white space around it and without its padding.
std::string_view Unpadded(std::string_view text)
{
    if (std::ranges::all_of(text, [](char character) { return character == '=' || ValueOf(character) == kSkipped; }))
        return {};
    text = Trimmed(text);
    text = text.substr(0, text.find_last_not_of('=') + 1);
    if (ValueOf(text.back()) == kSkipped)
        Refuse();
    return text;
}

} // namespace

std::string Base64_Encode(ByteView bytes, bool url)
{
    const auto alphabet = url ? kURLAlphabet : kStandardAlphabet;
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* output = text.data();
    const auto write = [&](ByteView group) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < group.size(); ++i)
            bits |= (group[i] & 0xFF) << (16 - 8 * i);
        for (std::size_t i = 0; i <= group.size(); ++i)
            *output++ = alphabet[bits >> (18 - 6 * i) & 0x3F];
    };

    for (; bytes.size() >= 3; bytes = bytes.subspan(3))
        write(bytes.first(3));
    if (!bytes.empty())
        write(bytes);
    return text;
}

Bytes Base64_Decode(std::string_view text)
{
    text = Unpadded(text);
    Bytes bytes(text.size() * 3 / 4);
    char* output = bytes.data();
    std::uint32_t bits = 0;
    int count = 0;
    const auto write = [&] {
        for (int shift = 6 * count - 8; shift >= 0; shift -= 8)
            *output++ = static_cast<char>(bits >> shift);
        count = 0;
    };

    for (const char character : text) {
        if (const auto value = ValueOf(character); value < kSkipped) {
            bits = bits << 6 | value;
            if (++count == 4)
                write();
        } else if (value == kInvalid) {
            Refuse();
        }
    }
    if (count == 1)
        Refuse();
    write();
    bytes.resize(output - bytes.data());
    return bytes;
}

} // namespace quilvane
