#pragma once

#include "Core/QVFileContents.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quilvane {

/// Writes UTF-8 text in the thread's encoding, and answers as write_to_file does. Text that the encoding cannot express
/// throws EILSEQ before the file is touched.
[[nodiscard]] short WriteTextFile(const Path& path, std::string text, WriteMode mode);

/// The content of a text file with `text` added, in the thread's encoding. Content that is plain UTF-8 is converted
/// with the new text; any other is taken to be in that encoding already.
std::string WithTextAppended(std::string content, std::string text);

/// From left to right and without overlap. The empty pattern occurs nowhere.
std::uint64_t CountOccurrences(std::string_view text, std::string_view pattern);

/// Copies a UTF-16 file without the control characters that XML forbids, and tells how many bytes those were.
/// `output` may be the input under any name. With nothing to remove, no separate output is left, not even an old one.
/// An input that needs cleaning but ends in half a unit records kStripSizeMismatchError and changes nothing.
std::uint64_t StripInvalidUTF16Characters(const Path& input, const Path& output);

} // namespace quilvane
