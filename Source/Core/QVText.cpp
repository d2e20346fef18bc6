#include "Core/QVText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quilvane {

namespace {

bool StartsWithASCIIBlock(std::string_view text)
{
    std::uint64_t words[2];
    if (text.size() < sizeof words)
        return false;
    std::memcpy(words, text.data(), sizeof words);
    return ((words[0] | words[1]) & 0x8080808080808080) == 0;
}

/// The length of the character that the text begins with, or 0 when it is not valid.
std::size_t CharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80)
        return 1;
    const std::size_t length = std::countl_one(lead);
    if (lead < 0xC2 || lead > 0xF4 || length > text.size() ||
        !std::ranges::all_of(text.substr(1, length - 1), IsUTF8Continuation))
        return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    const bool overlong = (lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90);
    const bool no_character = (lead == 0xED && second >= 0xA0) || (lead == 0xF4 && second >= 0x90);
    return overlong || no_character ? 0 : length;
}

} // namespace

std::string ToLower(std::string text)
{
    for (char& character : text)
        character = ToLower(character);
    return text;
}

std::string ToUpper(std::string text)
{
    for (char& character : text)
        character = ToUpper(character);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ToLower(x) == ToLower(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trimmed(std::string_view text, std::string_view characters)
{
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::pair<std::string, std::string> SplitAtFirst(std::string_view text, char separator)
{
    const auto before = text.substr(0, text.find(separator));
    return {std::string(before), std::string(text.substr(std::min(before.size() + 1, text.size())))};
}

std::string BackslashEscaped(std::string_view text)
{
    std::string escaped;
    for (const char character : text) {
        if (character == '"' || character == '\\')
            escaped += '\\';
        escaped += character;
    }
    return escaped;
}

std::string_view BeforeFirstNUL(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::string ConvertFileMakerEOLs(std::string text)
{
    auto kept = text.begin();
    for (auto next = text.begin(); next != text.end(); ++next) {
        if (*next != '\r')
            *kept++ = *next;
        else if (std::next(next) == text.end() || *std::next(next) != '\n')
            *kept++ = '\n';
    }
    text.erase(kept, text.end());
    return text;
}

std::string WithCRLFLineEnds(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size());
    for (char previous = '\0'; const char character : text) {
        if (character != '\r' && character != '\n')
            converted += character;
        else if (character == '\r' || previous != '\r')
            converted += "\r\n";
        previous = character;
    }
    return converted;
}

bool IsValidUTF8(std::string_view text)
{
    while (!text.empty()) {
        const auto length = StartsWithASCIIBlock(text) ? 16 : CharacterLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

} // namespace quilvane
