#include "Output.h"

#include <algorithm>

namespace host {

namespace {

std::string Quoted(std::string_view text)
{
    std::string json = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\')
            json += {'\\', character};
        else if (static_cast<unsigned char>(character) < 0x20)
            json += {'\\', 'u', '0', '0', "01"[character >> 4], "0123456789abcdef"[character & 0xF]};
        else
            json += character;
    }
    return json + '"';
}

std::string Base64(std::string_view bytes)
{
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t start = 0; start < bytes.size(); start += 3) {
        const auto group = bytes.substr(start, 3);
        unsigned bits = 0;
        for (std::size_t i = 0; i < group.size(); ++i)
            bits |= (group[i] & 0xFFu) << (16 - 8 * i);
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= group.size() ? kAlphabet[bits >> (18 - 6 * i) & 0x3F] : '=';
    }
    return text;
}

/// A carriage return becomes a line feed, unless one follows it already.
std::string WithLineFeeds(std::string text)
{
    auto kept = text.begin() + std::min(text.find('\r'), text.size());
    for (auto next = kept; next != text.end(); ++next) {
        if (*next != '\r')
            *kept++ = *next;
        else if (next + 1 == text.end() || next[1] != '\n')
            *kept++ = '\n';
    }
    text.erase(kept, text.end());
    return text;
}

/// In pieces, so that a large text is not held twice. The last line always gets its end.
void PrintLines(std::ostream& out, std::u16string_view units)
{
    constexpr std::size_t kPiece = 16384;
    std::string piece;
    while (!units.empty()) {
        // A piece ends neither inside a surrogate pair nor between a carriage return and a line feed.
        auto size = std::min(kPiece, units.size());
        if (size < units.size() && (units[size] == u'\n' || (units[size] & 0xFC00) == 0xDC00))
            ++size;
        piece = WithLineFeeds(Text(units.substr(0, size)).utf8());
        out << piece;
        units.remove_prefix(size);
    }
    if (!piece.ends_with('\n'))
        out << '\n';
}

} // namespace

void PrintForPeople(std::ostream& out, const Value& value)
{
    if (value.type == fmx::NativeType::kContainer) {
        for (const auto& [type, bytes] : value.container.streams)
            out << type << ' ' << bytes->size() << " bytes" << (type == "FNAM" ? ": " + *bytes : "") << '\n';
    } else if (value.type != fmx::NativeType::kInvalid) {
        PrintLines(out, value.text.units());
    }
}

void PrintAsJSON(std::ostream& out, fmx::errcode answer, const Value& value)
{
    out << R"({"answer":)" << answer << R"(,"type":)";
    if (value.type == fmx::NativeType::kContainer) {
        out << R"("container","value":[)";
        for (const char* separator = ""; const auto& [type, bytes] : value.container.streams) {
            out << separator << R"({"type":)" << Quoted(Text(type).utf8()) << R"(,"base64":")" << Base64(*bytes)
                << R"("})";
            separator = ",";
        }
        out << "]}\n";
    } else {
        const auto* const type = value.type == fmx::NativeType::kInvalid ? "none"
                                 : value.type == fmx::NativeType::kText  ? "text"
                                                                         : "number";
        out << Quoted(type) << R"(,"value":)" << Quoted(value.text.utf8()) << "}\n";
    }
}

void PrintAsJSON(std::ostream& out, const Function& function)
{
    out << R"({"id":)" << function.id << R"(,"name":)" << Quoted(function.name) << R"(,"prototype":)"
        << Quoted(function.prototype) << R"(,"min":)" << function.minimum << R"(,"max":)" << function.maximum
        << R"(,"flags":)" << function.flags << "}\n";
}

} // namespace host
