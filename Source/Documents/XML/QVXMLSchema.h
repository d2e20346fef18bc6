#pragma once

// Both functions honour an encoding declaration in their texts.

#include <string>
#include <string_view>

namespace quilvane {

/// What the library has to say about the schema and the document; nothing for a valid one.
std::string validate_xml(std::string_view xml, std::string_view schema);

/// Canonical XML 1.1 with comments. Throws kUnexpectedError for text that does not parse or has no such form.
std::string canonical_xml(std::string_view xml);

} // namespace quilvane
