#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilvane {

/// Names and values, in order and not encoded. A name may come more than once.
using QVForm = std::vector<std::pair<std::string, std::string>>;

/// Leaves only letters, digits and "-._~" as they are.
std::string PercentEncoded(std::string_view text);

/// Turns each "%" and two hexadecimal digits into that byte, as libcurl does; any other "%" is itself.
std::string PercentDecoded(const std::string& text);

/// A part of an address that libcurl has parsed, or empty when it has no such part.
std::string URLPart(CURLU* url, CURLUPart part, unsigned flags = 0);

/// Reads a query or a form's body. A piece without "=" has an empty value, and a "%" without two digits is itself.
QVForm ParseForm(std::string_view text);

QVForm Concatenated(std::initializer_list<QVForm> forms);

/// Writes each value between two `quote`s.
std::string FormAsText(const QVForm& form, std::string_view separator = "&", std::string_view quote = "");

} // namespace quilvane
