#pragma once

// Reading and writing the contents of files.
//
// The text readers convert from the thread's encoding. For a missing file they record kFileNotFoundError and give no
// text. Every reader throws filesystem_error for a path that cannot be examined or is no regular file, and
// QVPlugin_Exception with the system's error number for a file that cannot be opened or read.

#include "Core/QVFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quilvane {

/// A range of bytes or lines, counted from 1, both ends included.
///
///   {3, 5}  the third to the fifth
///   {3, 0}  the third to the last
///   {0, 3}  the last three
///   {5, 3}  the fifth last to the third last
struct QVRange {
    std::uint64_t from = 0;
    std::uint64_t to = 0;

    /// With both ends open a range selects nothing.
    bool is_open() const { return from == 0 && to == 0; }
    bool counts_from_end() const { return to != 0 && (from == 0 || to < from); }
    /// For a range that counts from the end: its two ends, as distances from there.
    std::uint64_t far() const { return from == 0 ? to : from; }
    std::uint64_t near() const { return from == 0 ? 1 : to; }
};

struct QVExtent {
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
};

/// What a range selects of `size` bytes. One that begins after them selects nothing; one that counts from the end
/// and reaches before them starts at the first, as `tail -c` does.
QVExtent SelectBytes(QVRange range, std::uint64_t size);

/// The size of a regular file, or nothing when the path names nothing.
std::optional<std::uint64_t> RegularFileSize(const Path& path);

/// Throws kFileNotFoundError for a missing file.
Bytes ReadFileAsBinary(const Path& path);

std::string ReadFileAsUTF8(const Path& path);

/// A range of the file's bytes.
std::string ReadFileAsUTF8Extract(const Path& path, QVRange bytes);

/// A range of the file's lines, each with its `eol`: one byte, or one whole character in UTF-8, which is matched in the
/// text that the file converts to. Reads `chunk_size` bytes at a time, from whichever end the range counts from, and no
/// further than it must.
std::string ReadFileAsUTF8Extract(const Path& path, QVRange lines, std::string_view eol,
                                  std::size_t chunk_size = 16384);

enum class WriteMode { kTruncate, kAppend };

/// Makes the missing folders and writes the file. Answers 0, or the system's error number with the file as it was.
[[nodiscard]] short write_to_file(const Path& path, ByteView bytes, WriteMode mode = WriteMode::kTruncate);
/// The same, but a missing folder is a failure.
[[nodiscard]] short WriteInExistingFolder(const Path& path, ByteView bytes, WriteMode mode = WriteMode::kTruncate);

} // namespace quilvane
