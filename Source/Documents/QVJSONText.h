#pragma once

// What can be done with JSON text without parsing it. Nothing here recurses, and the text need not be valid.

#include <functional>
#include <string>
#include <string_view>

namespace quilvane {

bool IsJSONNumber(std::string_view text);

/// The text with each number replaced by what `replacement` makes of it, from first to last.
std::string ReplaceJSONNumbers(std::string_view json, const std::function<std::string(std::string_view)>& replacement);

/// How many arrays and objects the deepest value lies in.
std::size_t JSONDepth(std::string_view json);

} // namespace quilvane
