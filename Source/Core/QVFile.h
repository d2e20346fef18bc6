#pragma once

// Files as objects. A failure throws QVPlugin_Exception with the system's error number.

#include "Core/QVBytes.h"

#include <boost/filesystem/path.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>

namespace quilvane {

/// Holds UTF-8 as it came from the host. Never ask one for its wide form: that conversion depends on the locale.
using Path = boost::filesystem::path;

/// An open file. It is not inherited by commands, and opening it never waits for the other end of a pipe.
class QVFile {
public:
    QVFile(const Path& path, int flags, mode_t permissions = 0666);
    /// Takes over a descriptor that is open already.
    explicit QVFile(int descriptor) : descriptor_(descriptor) {}
    ~QVFile();
    QVFile(const QVFile&) = delete;
    QVFile& operator=(const QVFile&) = delete;

    int descriptor() const { return descriptor_; }
    struct stat status() const;

    /// Fills `buffer` and gives the part of it that was read, which is shorter only at the end of the file.
    std::span<char> read_at(std::uint64_t offset, std::span<char> buffer) const;
    void write(ByteView bytes);
    /// Writes the whole content of `source`.
    void write(const QVFile& source);
    /// Reports what the destructor cannot: some file systems tell of a failed write only now.
    void close();

private:
    int descriptor_;
};

/// The system's temporary folder: the first of TMPDIR, TMP, TEMP and TEMPDIR that is set and not empty, else /tmp.
/// Whether it exists is left to whatever is made in it, so that a missing folder fails with the system's error.
Path SystemTemporaryFolder();

/// A new, empty file under a random name, removed with the object unless it is kept.
class QVTemporaryFile {
public:
    /// In the system's temporary folder, for its owner only.
    QVTemporaryFile();
    QVTemporaryFile(const Path& folder, mode_t permissions);
    ~QVTemporaryFile();

    const Path& path() const { return path_; }
    QVFile& file() { return file_; }
    void keep() { kept_ = true; }

private:
    Path path_;
    QVFile file_;
    bool kept_ = false;
};

/// The new content of a file. Until commit() the destination is not touched, so a failure leaves it as it was.
///
/// The content gathers in a work file that is then renamed to the destination, with the old file's owner and
/// permissions. Where renaming would change what the destination is (a device, a file with several names, another
/// user's file, a file with extended attributes or a set-user-ID, set-group-ID or sticky bit, a file in a folder that
/// we cannot write to), the complete content is copied into it instead.
class QVOutputFile {
public:
    /// Fails as opening the destination for writing would. Its folder must exist.
    explicit QVOutputFile(const Path& destination);

    /// Small pieces gather in memory first, so that a stream of them costs few system calls.
    void write(ByteView bytes);
    /// For libraries that write a file themselves.
    QVTemporaryFile& work_file();
    void commit();

private:
    bool start_beside_existing();
    void flush();

    Bytes pending_;

    Path destination_;
    std::optional<QVFile> existing_;
    std::optional<QVTemporaryFile> work_;
    bool rename_ = true;
};

/// Four groups of four random hexadecimal digits.
std::string UniqueName();

} // namespace quilvane
