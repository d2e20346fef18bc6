#pragma once

#include <cstdint>

namespace quilvane {

/// Answers the host's get-string call: writes as much of the string as fits into `capacity` units, and a terminator.
/// An ID without a string gives an empty one. A buffer without room for a character is left alone.
void Do_GetString(unsigned long id, std::uint64_t capacity, char16_t* buffer);

} // namespace quilvane
