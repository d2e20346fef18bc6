#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilvane {

/// The first match of a Perl-compatible `expression` in the bytes of `text`; or, given a `replacement`, the text with
/// that in place of its first match that is not empty. In a replacement, $0 to $9 stand for the match and its groups.
///
/// The letters of `options` are Perl's i, m, s, x and g in either case, and v, which treats each value of a list as a
/// text of its own. Throws kUnexpectedError for a bad expression and for a search that takes too much time or memory.
std::string regular_expression(std::string_view text, std::string_view expression, std::string_view options,
                               std::optional<std::string_view> replacement);

} // namespace quilvane
