#include "Network/QVMailFields.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Crypto/QVBase64.h"
#include "Network/QVTransferSettings.h"
#include "Network/QVURLEncoding.h"

#include <algorithm>
#include <cerrno>

namespace quilvane {

namespace {

constexpr auto kNowhere = std::string_view::npos;

bool IsPrintableASCII(std::string_view text)
{
    return std::ranges::all_of(text, [](char character) { return character >= ' ' && character <= '~'; });
}

/// Where the quoted text or the comment that opens at `start` is closed, if it is.
std::size_t ClosingMark(std::string_view text, std::size_t start)
{
    const char closing = text[start] == '(' ? ')' : '"';
    int depth = 1;
    for (auto position = start + 1; position < text.size(); ++position) {
        if (text[position] == '\\')
            ++position;
        else if (text[position] == closing && --depth == 0)
            return position;
        else if (text[position] == text[start])
            ++depth;
    }
    return kNowhere;
}

/// The text with blanks for its quoted parts and comments, so that only the marks that count can be found in it.
/// A mark that is never closed is an ordinary character; it must not swallow the addresses after it.
std::string Skeleton(std::string_view text)
{
    std::string skeleton(text);
    std::string openers = "\"(";
    for (std::size_t start = 0; (start = skeleton.find_first_of(openers, start)) != kNowhere; ++start) {
        if (const auto end = ClosingMark(text, start); end != kNowhere)
            std::fill_n(&skeleton[start], end + 1 - start, ' ');
        else
            std::erase(openers, text[start]); // Or a text full of them would take quadratic time.
    }
    return skeleton;
}

/// Whether nothing but blanks and comments stands in the text from `start` on.
bool OnlyComments(std::string_view text, std::size_t start)
{
    while ((start = text.find_first_not_of(" \t", start)) != kNowhere) {
        const auto end = text[start] == '(' ? ClosingMark(text, start) : kNowhere;
        if (end == kNowhere)
            return false;
        start = end + 1;
    }
    return true;
}

std::string Unquoted(std::string_view name)
{
    std::string text;
    for (std::size_t position = 0; position < name.size(); ++position) {
        if (name[position] == '\\' && position + 1 < name.size())
            text += name[++position];
        else if (name[position] != '"')
            text += name[position];
    }
    return text;
}

std::string WithEncodedName(const std::string& address)
{
    const auto bracket = Skeleton(address).find('<');
    const auto name = Trimmed(std::string_view(address).substr(0, bracket));
    if (bracket == kNowhere || IsPrintableASCII(name))
        return address;
    return EncodedWords(Unquoted(name)) + ' ' + address.substr(bracket);
}

} // namespace

std::string SingleMailLine(std::string_view text)
{
    return SingleHeaderLine(std::string(Trimmed(text, kLineBreaks)));
}

QVValueList<std::string> get_address_list(std::string_view text)
{
    const auto skeleton = Skeleton(text);
    QVValueList<std::string> addresses;
    for (std::size_t start = 0; start < text.size();) {
        const auto piece = text.substr(start, skeleton.find(',', start) - start);
        if (const auto address = Trimmed(piece); !address.empty())
            addresses.values.push_back(SingleMailLine(address));
        start += piece.size() + 1;
    }
    return addresses;
}

std::string strip_address(const std::string& address)
{
    // libcurl would end the path at an angle bracket of its own, and send what follows as parameters of the command.
    const auto start = Skeleton(address).find('<');
    if (start == kNowhere) {
        if (address.find_first_of("<>") != kNowhere)
            throw QVPlugin_Exception(EINVAL);
        return address;
    }
    const auto end = address.find_first_of("<>", start + 1);
    if (end == kNowhere || address[end] != '>' || !OnlyComments(address, end + 1))
        throw QVPlugin_Exception(EINVAL);
    return address.substr(start, end + 1 - start);
}

std::string AddressField(const QVValueList<std::string>& addresses)
{
    std::string field;
    for (const auto& address : addresses.values)
        field.append(field.empty() ? "" : ", ").append(WithEncodedName(address));
    return field;
}

std::string EncodedWords(std::string_view text)
{
    constexpr std::size_t kMostBytes = 720; // Encoded, these leave room on a line for the field's name.
    std::string words;
    while (!text.empty()) {
        auto size = std::min(text.size(), kMostBytes);
        while (size < text.size() && IsUTF8Continuation(text[size]))
            ++size;
        words.append(words.empty() ? "" : " ").append("=?utf-8?B?" + Base64_Encode(text.substr(0, size)) + "?=");
        text.remove_prefix(size);
    }
    return words;
}

std::string FieldParameter(const std::string& name, const std::string& value)
{
    if (!IsPrintableASCII(value))
        return "; " + name + "*=utf-8''" + PercentEncoded(value);

    return "; " + name + "=\"" + BackslashEscaped(value) + '"';
}

std::string FoldedField(std::string_view field)
{
    std::string folded;
    while (field.size() > kLongestMailLine) {
        const auto blank = field.rfind(' ', kLongestMailLine);
        if (blank == 0 || blank == kNowhere)
            break;
        folded.append(field.substr(0, blank)).append("\r\n");
        field.remove_prefix(blank);
    }
    return folded.append(field);
}

} // namespace quilvane
