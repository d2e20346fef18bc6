/*
 * Converts between encoded text and lists of names and values. ParseForm() splits before it
 * decodes, and FormAsText() encodes before it joins, so a "&" or "=" inside a value survives both
 * ways.
 */
#include "Network/QVURLEncoding.h"

#include "Core/QVBytes.h"
#include "Core/QVOwned.h"
#include "Core/QVText.h"
#include "Core/QVValueList.h"

#include <algorithm>
#include <new>

namespace quilvane {

namespace {

std::string FormDecoded(std::string text)
{
    // This has to precede the decoding, as "%2B" is a real plus: "a+b%2Bc" gives "a b+c".
    std::ranges::replace(text, '+', ' ');
    return PercentDecoded(text);
}

} // namespace

std::string PercentDecoded(const std::string& text)
{
    // The size is needed because "%00" decodes to a zero byte, which would end a C string early.
    int size = 0;
    const Owned<char, curl_free> decoded(
        Allocated(curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &size)));
    return std::string(decoded.get(), size);
}

std::string URLPart(CURLU* url, CURLUPart part, unsigned flags)
{
    char* text = nullptr;
    // Other errors, such as a missing part, leave text null and give an empty result.
    if (curl_url_get(url, part, &text, flags) == CURLUE_OUT_OF_MEMORY)
        throw std::bad_alloc();
    const Owned<char, curl_free> owner(text);
    return text ? text : "";
}

std::string PercentEncoded(std::string_view text)
{
    std::string encoded;
    for (const char character : text) {
        // Lowered for the test only; the character itself is written. Others are encoded byte by
        // byte, so "é" in UTF-8 becomes "%C3%A9".
        const char letter = ToLower(character);
        const bool is_alphanumeric = (letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9');
        if (is_alphanumeric || letter == '-' || letter == '.' || letter == '_' || letter == '~')
            encoded += character;
        else
            encoded += '%' + HexEncode({&character, 1}, LetterCase::kUpper);
    }
    return encoded;
}

QVForm ParseForm(std::string_view text)
{
    QVForm form;
    const QVValueList<std::string> pieces(text, "&", true, false);
    for (const auto& piece : pieces.values) {
        const auto [name, value] = SplitAtFirst(piece, '=');
        form.emplace_back(FormDecoded(name), FormDecoded(value));
    }
    return form;
}

QVForm Concatenated(std::initializer_list<QVForm> forms)
{
    QVForm all;
    for (const auto& form : forms)
        all.insert(all.end(), form.begin(), form.end());
    return all;
}

std::string FormAsText(const QVForm& form, std::string_view separator, std::string_view quote)
{
    std::string text;
    for (const auto& [name, value] : form) {
        // Each pair writes at least a "=", so the text is empty only before the first.
        if (!text.empty())
            text += separator;
        text.append(PercentEncoded(name)).append("=").append(quote).append(PercentEncoded(value)).append(quote);
    }
    return text;
}

} // namespace quilvane
