#pragma once

// Folder trees. Symbolic links are followed. A failure throws filesystem_error or QVPlugin_Exception, either with the
// system's error number.

#include "Core/QVFile.h"
#include "Core/QVValueList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilvane {

struct QVTreeEntry {
    Path path;  ///< Begins with the walked folder's path as it was given.
    Path below; ///< The path counted from the walked folder.
    bool is_folder = false;
    bool leads_back = false; ///< It is one of the folders that it lies in, so the walk did not enter it.
};

/// What a folder holds, each subfolder before its own entries and otherwise in the system's order.
std::vector<QVTreeEntry> WalkFolder(const Path& folder, bool subfolders);

/// Whether two paths lead to one file, or would once it is made.
bool IsSameFile(const Path& a, const Path& b);

enum class ListingType : long { kAll = 0, kFiles = 1, kFolders = 2 };

/// Full paths. A hidden folder is entered even when it is not listed.
QVValueList<std::string> list_files_in_directory(const Path& folder, ListingType type, bool subfolders, bool hidden);

/// The size of a file, or of all the files below a folder. A link to a file counts with its own length.
std::uint64_t file_or_directory_size(const Path& path);

/// Copies a file or a folder to a path that names nothing yet. The files copied before a failure stay.
void recursive_directory_copy(const Path& source, const Path& destination);

} // namespace quilvane
