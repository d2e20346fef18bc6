/*
 * Walks JSON text token by token, either to rewrite its numbers or to measure its nesting. Both
 * walks call TakeToken until the text is empty, and it takes a string literal whole, so digits and
 * brackets inside quotes never count. The helpers shorten the view they are given, which carries
 * the position from one call to the next.
 */
#include "Documents/QVJSONText.h"

#include <algorithm>

namespace quilvane {

namespace {

/// Takes one of `characters` from the front of `text`, if one is there.
bool TakeOne(std::string_view& text, std::string_view characters)
{
    const bool found = !text.empty() && characters.find(text.front()) != characters.npos;
    text.remove_prefix(found);
    return found;
}

bool TakeDigits(std::string_view& text)
{
    const auto count = std::min(text.find_first_not_of("0123456789"), text.size());
    text.remove_prefix(count);
    return count > 0;
}

/// Takes a string, a run of what numbers are made of, or else one character from the front of `json`.
std::string_view TakeToken(std::string_view& json)
{
    std::size_t size = 1;
    if (const char first = json.front(); first == '"') {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. An unclosed string can push the size past the end, which substr cuts back.
        while (size < json.size() && json[size] != '"')
            size += json[size] == '\\' ? 2 : 1;
        ++size;
    } else if (first == '-' || (first >= '0' && first <= '9')) {
        size = json.find_first_not_of("0123456789+-.eE");
    }
    const auto token = json.substr(0, size);
    json.remove_prefix(token.size());
    return token;
}

} // namespace

bool IsJSONNumber(std::string_view text)
{
    TakeOne(text, "-");
    // A leading 0 stands alone: in 01 the 1 is left over, so the final check fails.
    if (!TakeOne(text, "0") && !TakeDigits(text))
        return false;
    if (TakeOne(text, ".") && !TakeDigits(text))
        return false;
    if (TakeOne(text, "eE")) {
        TakeOne(text, "+-");
        if (!TakeDigits(text))
            return false;
    }
    return text.empty();
}

std::string ReplaceJSONNumbers(std::string_view json, const std::function<std::string(std::string_view)>& replacement)
{
    std::string replaced;
    replaced.reserve(json.size());
    while (!json.empty()) {
        if (const auto token = TakeToken(json); IsJSONNumber(token))
            replaced += replacement(token);
        else
            replaced += token;
    }
    return replaced;
}

std::size_t JSONDepth(std::string_view json)
{
    std::size_t depth = 0, deepest = 0;
    while (!json.empty()) {
        const char first = TakeToken(json).front();
        if (first == '[' || first == '{')
            deepest = std::max(deepest, ++depth);
        else if ((first == ']' || first == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

} // namespace quilvane
