/*
 * Walks, lists, measures and copies folder trees, and compares paths by the file that they lead
 * to. Listing, folder sizes and folder copies all consume the flat vector that WalkFolder builds,
 * parents before children, so none of them recurses itself. A folder is recognised by device and
 * inode, not by its path, which is how loops made by links are found. The copy depends on its
 * order: refuse, walk, create, fill, then take away write permission.
 */
#include "Files/QVFileSystem.h"

#include "Core/QVError.h"
#include "Core/QVFileContents.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quilvane {

namespace {

namespace fs = boost::filesystem;

// With no flags a link is followed to its target; AT_SYMLINK_NOFOLLOW describes the link itself.
struct stat Status(const Path& path, int flags = 0)
{
    struct stat details;
    if (fstatat(AT_FDCWD, path.c_str(), &details, flags) != 0)
        ThrowSystemError();
    return details;
}

// An inode number is unique only within its device, so both are needed. As links are followed, a
// link to a folder has that folder's identity.
std::pair<dev_t, ino_t> Identity(const Path& path)
{
    const auto details = Status(path);
    return {details.st_dev, details.st_ino};
}

bool LiesIn(const Path& path, const Path& folder)
{
    boost::system::error_code missing;
    // The path need not exist yet, so its missing parts are climbed past until a parent matches.
    // For /a/b/new and the folder /a/b, the first step finds no match and the second does. The
    // folder also lies in itself.
    for (auto above = weakly_canonical(absolute(path)); !above.empty(); above = above.parent_path()) {
        if (equivalent(above, folder, missing))
            return true;
    }
    return false;
}

std::uint64_t OwnSize(const Path& path)
{
    const auto details = Status(path, AT_SYMLINK_NOFOLLOW);
    if (!S_ISREG(details.st_mode) && !S_ISLNK(details.st_mode))
        throw QVPlugin_Exception(EPERM);
    return details.st_size;
}

/// Boost's copy_file waits for ever on a named pipe, and leaves half a file when the disk is full.
void CopyFile(const Path& source, const Path& destination)
{
    if (!RegularFileSize(source))
        throw QVPlugin_Exception(kFileNotFoundError);
    const QVFile original(source, O_RDONLY);
    // O_EXCL refuses an existing destination, so the unlink below can only hit a file that was
    // created here.
    QVFile copy(destination, O_WRONLY | O_CREAT | O_EXCL, original.status().st_mode & ACCESSPERMS);
    try {
        copy.write(original);
        // Closed inside the try, so that an exception from closing removes the copy too.
        copy.close();
    } catch (...) {
        unlink(destination.c_str());
        throw;
    }
}

void CopyFolder(const Path& source, const Path& destination)
{
    if (!destination.empty() && LiesIn(destination, source))
        throw QVPlugin_Exception(EINVAL);
    // Walked before anything is made, so that no link can lead the walk into the growing copy, and a loop is refused
    // before there is half a copy.
    const auto entries = WalkFolder(source, true);
    if (std::ranges::any_of(entries, &QVTreeEntry::leads_back))
        throw QVPlugin_Exception(ELOOP);

    // The copy of a read-only folder must be writable until it is filled.
    std::vector<Path> read_only;
    const auto make_like = [&](const Path& original, const Path& copy) {
        const auto mode = Status(original).st_mode & ALLPERMS;
        // A folder of mode 0555 is requested as 0755 and noted for the final loop.
        if (mkdir(copy.c_str(), mode | S_IWUSR) != 0)
            ThrowSystemError();
        if (!(mode & S_IWUSR))
            read_only.push_back(copy);
    };

    make_like(source, destination);
    for (const auto& entry : entries) {
        if (const auto copy = destination / entry.below; entry.is_folder)
            make_like(entry.path, copy);
        else
            CopyFile(entry.path, copy);
    }
    // Removing a parent's write permission first does not block the folders below it: changing
    // their mode needs only search permission above them.
    for (const auto& folder : read_only)
        permissions(folder, fs::remove_perms | fs::owner_write);
}

} // namespace

std::vector<QVTreeEntry> WalkFolder(const Path& folder, bool subfolders)
{
    struct Level {
        std::pair<dev_t, ino_t> identity;
        fs::directory_iterator next;
        Path below;
    };
    // The stack holds the folders now open, from the walked one down to the current one.
    std::vector<Level> levels{{Identity(folder), fs::directory_iterator(folder), {}}};

    std::vector<QVTreeEntry> entries;
    while (!levels.empty()) {
        auto& level = levels.back();
        if (level.next == fs::directory_iterator()) {
            levels.pop_back();
            continue;
        }
        // The iterator's own paths drop separators that the folder's text holds twice.
        auto below = level.below / level.next->path().filename();
        auto& entry = entries.emplace_back(folder / below, below, is_directory(level.next->status()));
        // Must come before the push_back below, which may move the levels and leave `level`
        // dangling.
        ++level.next;
        if (entry.is_folder && subfolders) {
            const auto identity = Identity(entry.path);
            // Only the open folders are compared. In a/b, a link to a is found on the stack and
            // not entered, while two sibling links to one outside folder are both walked.
            entry.leads_back = std::ranges::find(levels, identity, &Level::identity) != levels.end();
            if (!entry.leads_back)
                levels.push_back({identity, fs::directory_iterator(entry.path), std::move(below)});
        }
    }
    return entries;
}

bool IsSameFile(const Path& a, const Path& b)
{
    boost::system::error_code neither_exists;
    const bool same = equivalent(a, b, neither_exists);
    // Without an answer from the system the texts decide: ./new and new are then the same, but
    // links are not resolved.
    return neither_exists ? absolute(a).lexically_normal() == absolute(b).lexically_normal() : same;
}

QVValueList<std::string> list_files_in_directory(const Path& folder, ListingType type, bool subfolders, bool hidden)
{
    using enum ListingType;
    QVValueList<std::string> list;
    for (const auto& entry : WalkFolder(folder, subfolders)) {
        const bool selected = type == kAll || type == (entry.is_folder ? kFolders : kFiles);
        // Only the entry's own name is tested: without `hidden`, .git is left out but .git/config
        // is listed.
        if (selected && (hidden || !entry.path.filename().native().starts_with('.')))
            list.values.push_back(entry.path.native());
    }
    return list;
}

std::uint64_t file_or_directory_size(const Path& path)
{
    if (!is_directory(path))
        return OwnSize(path);
    std::uint64_t size = 0;
    // One entry that is neither file, link nor folder, such as a pipe, makes the whole call throw
    // EPERM.
    for (const auto& entry : WalkFolder(path, true))
        size += entry.is_folder ? 0 : OwnSize(entry.path);
    return size;
}

void recursive_directory_copy(const Path& source, const Path& destination)
{
    if (is_directory(source))
        CopyFolder(source, destination);
    else
        CopyFile(source, destination);
}

} // namespace quilvane
