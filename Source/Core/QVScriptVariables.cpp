#include "Core/QVScriptVariables.h"

namespace quilvane {

namespace {

constexpr auto kEnd = std::wstring_view::npos;
constexpr std::wstring_view kNameTerminators = L" ;+-=*/&^<>\t\r[]()≠≤≥,";

// Each of these gives the position at which the scan goes on.

std::size_t After(std::wstring_view mark, std::wstring_view text, std::size_t position)
{
    const auto found = text.find(mark, position);
    return found == kEnd ? kEnd : found + mark.size();
}

std::size_t AfterClosingQuote(std::wstring_view text, std::size_t position)
{
    do
        position = After(L"\"", text, position);
    while (position != kEnd && text[position - 2] == L'\\');
    return position;
}

/// `position` is just after a slash.
std::size_t AfterAnyComment(std::wstring_view text, std::size_t position)
{
    const wchar_t next = text.at(position);
    return next == L'*' ? After(L"*/", text, position) : next == L'/' ? After(L"\r", text, position) : position;
}

} // namespace

QVValueList<std::wstring> ScriptVariablesIn(std::wstring_view calculation, std::wstring_view prefixes)
{
    QVValueList<std::wstring> names;
    for (std::size_t position = 0; position < calculation.size();) {
        const auto start = position++;
        const wchar_t character = calculation[start];
        if (character == L'"') {
            position = AfterClosingQuote(calculation, position);
        } else if (character == L'/') {
            position = AfterAnyComment(calculation, position);
        } else if ((character == L'$' || character == L'@') && prefixes.find(character) != kEnd) {
            const auto name = calculation.substr(start, calculation.find_first_of(kNameTerminators, start) - start);
            names.values.emplace_back(name);
            position += name.size();
        }
    }
    return names;
}

} // namespace quilvane
