#pragma once

// Addresses and the other values of a mail's header fields.
//
// mimetic's parsers are of no use for these: they rewrite or drop an address with a comment, a colon or an escaped
// quote, and a parameter with a semicolon. What the caller wrote is passed on here, and the server judges it.

#include "Core/QVValueList.h"

#include <string>
#include <string_view>

namespace quilvane {

/// SMTP's limit, without the line end. A server may refuse or break a longer line.
inline constexpr std::size_t kLongestMailLine = 998;

/// The text without the line breaks around it. One inside would begin a field or a command, and throws EINVAL.
std::string SingleMailLine(std::string_view text);

/// The addresses of one line, trimmed. A comma between quotes or in a comment separates nothing.
QVValueList<std::string> get_address_list(std::string_view text);

/// The path of an address as the SMTP commands take it: the part in angle brackets, with them, or all of the text when
/// it has none. Throws EINVAL for an angle bracket within the path, and for anything but comments after it.
std::string strip_address(const std::string& address);

/// The addresses as the value of a field. Display names that are not ASCII are encoded.
std::string AddressField(const QVValueList<std::string>& addresses);

/// The text as one encoded word (RFC 2047), or as several when a line could not hold that.
std::string EncodedWords(std::string_view text);

/// `; name="value"`, or the form of RFC 2231 for a value that is not printable ASCII.
std::string FieldParameter(const std::string& name, const std::string& value);

/// The field as one line, unless it is longer than a line may be. Then it is folded at its blanks.
std::string FoldedField(std::string_view field);

} // namespace quilvane
