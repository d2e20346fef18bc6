#pragma once

// Helpers for UTF-8 text. Only the letters A to Z have a case here, whatever locale the host runs in.

#include <string>
#include <string_view>
#include <utility>

namespace quilvane {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
inline constexpr std::string_view kLineBreaks = "\r\n";

constexpr char ToLower(char character)
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character + ('a' - 'A')) : character;
}

constexpr char ToUpper(char character)
{
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - ('a' - 'A')) : character;
}

constexpr bool IsUTF8Continuation(char byte)
{
    return (byte & 0xC0) == 0x80;
}

std::string ToLower(std::string text);
std::string ToUpper(std::string text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

/// The text without any of `characters` at either end.
std::string_view Trimmed(std::string_view text, std::string_view characters = kWhiteSpace);

/// What stands before and after the first `separator`; without one, all of the text and nothing.
std::pair<std::string, std::string> SplitAtFirst(std::string_view text, char separator);

/// The text with a backslash before each double quote and backslash, fit to stand between double quotes.
std::string BackslashEscaped(std::string_view text);

/// As much of the text as the host, which takes terminated strings, would see.
std::string_view BeforeFirstNUL(std::string_view text);

/// The text with a line feed for each of the host's carriage returns, and for each CR LF of a file from elsewhere.
std::string ConvertFileMakerEOLs(std::string text);

/// The text with CR LF for each CR, LF and CR LF.
std::string WithCRLFLineEnds(std::string_view text);

/// Overlong forms, surrogates and values beyond U+10FFFF are not valid.
bool IsValidUTF8(std::string_view text);

} // namespace quilvane
