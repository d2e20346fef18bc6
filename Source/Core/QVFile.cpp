#include "Core/QVFile.h"

#include "Core/QVError.h"
#include "Core/QVPlatform.h"

#include <boost/filesystem/operations.hpp>

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quilvane {

namespace {

template <std::signed_integral Result>
Result Checked(Result result)
{
    if (result < 0)
        ThrowSystemError();
    return result;
}

/// Where writing to `path` would put a file: at the end of its symbolic links, whether or not anything is there.
Path FinalTarget(Path path)
{
    constexpr int kMostLinks = 40;
    for (int links = 0; links < kMostLinks; ++links) {
        boost::system::error_code no_link;
        const auto target = boost::filesystem::read_symlink(path, no_link);
        if (no_link)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw QVPlugin_Exception(ELOOP);
}

/// Whether the file holds more than its owner and permissions that a new file in its place would lack: extended
/// attributes (access control lists and security labels live there), or the set-user-ID, set-group-ID or sticky bit.
bool HasMoreThanPermissions(const QVFile& file, const struct stat& status)
{
    if (status.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
        return true;
    const auto names_size = flistxattr(file.descriptor(), nullptr, 0);
    return names_size > 0 || (names_size < 0 && errno != ENOTSUP); // When in doubt, keep the file.
}

} // namespace

QVFile::QVFile(const Path& path, int flags, mode_t permissions)
    : descriptor_(static_cast<int>(
          Checked(TEMP_FAILURE_RETRY(open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions)))))
{
    fcntl(descriptor_, F_SETFL, flags); // Only opening must not wait.
}

QVFile::~QVFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

struct stat QVFile::status() const
{
    struct stat details;
    Checked(fstat(descriptor_, &details));
    return details;
}

std::span<char> QVFile::read_at(std::uint64_t offset, std::span<char> buffer) const
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const auto rest = buffer.subspan(filled);
        const auto count = Checked(TEMP_FAILURE_RETRY(pread(descriptor_, rest.data(), rest.size(), offset + filled)));
        if (count == 0)
            break;
        filled += count;
    }
    return buffer.first(filled);
}

void QVFile::write(ByteView bytes)
{
    while (!bytes.empty())
        bytes = bytes.subspan(Checked(TEMP_FAILURE_RETRY(::write(descriptor_, bytes.data(), bytes.size()))));
}

void QVFile::write(const QVFile& source)
{
    Bytes buffer(256 * 1024);
    for (std::uint64_t offset = 0;; offset += buffer.size()) {
        const auto piece = source.read_at(offset, buffer);
        write(piece);
        if (piece.size() < buffer.size())
            return;
    }
}

void QVFile::close()
{
    if (::close(std::exchange(descriptor_, -1)) != 0 && errno != EINTR)
        ThrowSystemError();
}

Path SystemTemporaryFolder()
{
    // An empty variable names no folder, and counts as unset, as an empty TMPDIR does for mktemp.
    for (const auto* const name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (const char* const folder = std::getenv(name); folder && *folder)
            return folder;
    }
    return "/tmp";
}

QVTemporaryFile::QVTemporaryFile() : QVTemporaryFile(SystemTemporaryFolder(), 0600) {}

QVTemporaryFile::QVTemporaryFile(const Path& folder, mode_t permissions)
    : path_(folder / UniqueName()), file_(path_, O_RDWR | O_CREAT | O_EXCL, permissions)
{
}

QVTemporaryFile::~QVTemporaryFile()
{
    if (!kept_)
        unlink(path_.c_str());
}

QVOutputFile::QVOutputFile(const Path& destination) : destination_(FinalTarget(destination))
{
    const auto error = Attempt([&] { existing_.emplace(destination, O_WRONLY); });
    if (error == ENOENT && !destination.empty()) {
        work_.emplace(destination_.parent_path(), 0666);
    } else if (error != kNoError) {
        throw QVPlugin_Exception(error);
    } else if (!start_beside_existing()) {
        rename_ = false;
        if (!work_)
            work_.emplace();
    }
}

/// Tells whether the work file can take the existing file's place.
bool QVOutputFile::start_beside_existing()
{
    const auto old = existing_->status();
    if (!S_ISREG(old.st_mode) || HasMoreThanPermissions(*existing_, old) ||
        Attempt([&] { work_.emplace(destination_.parent_path(), 0600); }) != kNoError)
        return false;
    const int work = work_->file().descriptor();
    const bool is_mount_point = work_->file().status().st_dev != old.st_dev;
    return old.st_nlink == 1 && !is_mount_point && fchown(work, old.st_uid, old.st_gid) == 0 &&
           fchmod(work, old.st_mode & ACCESSPERMS) == 0;
}

void QVOutputFile::write(ByteView bytes)
{
    constexpr std::size_t kGathered = 256 * 1024;
    if (pending_.size() + bytes.size() > kGathered)
        flush();
    if (bytes.size() >= kGathered) {
        work_->file().write(bytes);
        return;
    }
    if (pending_.capacity() < kGathered)
        pending_.reserve(kGathered);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void QVOutputFile::flush()
{
    work_->file().write(pending_);
    pending_.clear();
}

QVTemporaryFile& QVOutputFile::work_file()
{
    flush();
    return *work_;
}

void QVOutputFile::commit()
{
    flush();
    if (rename_) {
        work_->file().close();
        Checked(std::rename(work_->path().c_str(), destination_.c_str()));
        work_->keep();
        return;
    }

    const int target = existing_->descriptor();
    const auto size = work_->file().status().st_size;
    const bool is_regular = S_ISREG(existing_->status().st_mode);
    // A disk that is too full should show before the first old byte is overwritten.
    if (is_regular && size > 0 && fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
        ThrowSystemError();
    const BrokenPipeShield shield;
    existing_->write(work_->file());
    if (is_regular)
        Checked(ftruncate(target, size));
    existing_->close();
}

std::string UniqueName()
{
    auto name = HexEncode(RandomBytes(8), LetterCase::kLower);
    for (const auto position : {12, 8, 4})
        name.insert(position, 1, '-');
    return name;
}

} // namespace quilvane
