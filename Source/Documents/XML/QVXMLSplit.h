#pragma once

// From XML files to other files. Both operations answer 0, or the code of a failure of their reader or writer.

#include "Core/QVFile.h"

#include <string>
#include <vector>

namespace quilvane {

/// Copies a document without the elements of these names, and without comments, processing instructions and
/// indentation. After a failure the output is as it was.
int StripXMLNodes(const Path& input, const Path& output, const std::vector<std::string>& names);

/// Writes the content of each "quilvane:file" element to a file in or below the input's folder. A file that cannot be
/// written is recorded as the thread's last error, and the rest are still written.
int SplitQVXMLFiles(const Path& input);

} // namespace quilvane
