#pragma once

#include "Core/QVBytes.h"

#include <string>
#include <string_view>

namespace quilvane {

/// Padded and without line breaks. The `url` alphabet has "-" and "_" for "+" and "/".
std::string Base64_Encode(ByteView bytes, bool url = false);

/// Reads either alphabet, with or without padding, and skips white space. A "," anywhere, and a "=" that is not at the
/// end, count as "A". Throws std::invalid_argument for any other character, for white space directly before the
/// padding, and for a last group of one character.
Bytes Base64_Decode(std::string_view text);

} // namespace quilvane
