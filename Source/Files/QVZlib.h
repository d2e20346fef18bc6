#pragma once

// Zip archives. Poco reads and writes the entries; which files they come from and go to is decided here, because Poco
// reinterprets paths, follows links out of the output folder and overwrites a file before it has checked the entry.

#include "Core/QVFile.h"
#include "Core/QVValueList.h"

#include <string>

namespace quilvane {

/// Packs files and folders, each under its own name and in the order of those names in lower case. Without an `archive`
/// it is named after the first of them. Answers 0, or
///
///   kFileNotFoundError   there are no items, or one is missing; any before it are packed
///   kDuplicateNameError  of several items with one name, the last is packed
///   EINVAL               the archive is one of the items; nothing is written
///
/// Any other failure throws and leaves an old archive as it was.
[[nodiscard]] short Zip(const QVValueList<std::string>& items, Path archive);

/// Extracts into `folder`, or else beside the archive. Answers 0, or kFileNotFoundError. Throws kZipError for a file
/// that is no whole archive, and at the first entry that is damaged, cannot be written or would leave the folder.
[[nodiscard]] short UnZip(const Path& archive, Path folder);

} // namespace quilvane
