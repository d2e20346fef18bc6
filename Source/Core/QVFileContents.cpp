#include "Core/QVFileContents.h"

#include "Core/QVError.h"
#include "Core/QVMemory.h"
#include "Core/QVPlatform.h"
#include "Core/QVText.h"
#include "Core/QVTextEncoding.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <limits>
#include <tuple>

namespace quilvane {

namespace {

using boost::filesystem::filesystem_error;

template <typename Buffer>
Buffer Read(const QVFile& file, QVExtent extent)
{
    Buffer buffer;
    ReserveLarge(buffer, extent.count);
    buffer.resize(extent.count);
    buffer.resize(file.read_at(extent.offset, buffer).size());
    return buffer;
}

/// The size of a text file; 0, with the error recorded, for a missing one.
std::uint64_t TextFileSize(const Path& path)
{
    const auto size = RegularFileSize(path);
    if (!size)
        RecordError(kFileNotFoundError);
    return size.value_or(0);
}

/// Bytes that no encoding reads are passed on whole, for the writer of the result to judge.
std::string TextOr(std::optional<std::string> text, std::string_view bytes)
{
    return text ? std::move(*text) : std::string(bytes);
}

std::string ReadText(const Path& path, QVExtent extent)
{
    if (extent.count == 0)
        return {};
    const QVFile file(path, O_RDONLY);
    auto bytes = Read<std::string>(file, extent);
    // UTF-8 cannot begin with a byte order mark, so text from the start of the file that is UTF-8 is read as such.
    if (extent.offset == 0 && g_text_encoding == kUTF8 && IsValidUTF8(bytes))
        return bytes;

    // As in the line reader, a mark at the start of the file tells the byte order of every range of it.
    const auto start = extent.offset == 0 && bytes.size() >= 4 ? std::string() : Read<std::string>(file, {0, 4});
    const std::string_view beginning = start.empty() ? std::string_view(bytes) : start;
    std::string_view rest = bytes;
    return TextOr(QVTextConverter(kUTF8, g_text_encoding, beginning).convert(rest, extent.offset, true), bytes);
}

/// Picks lines out of a text file while holding one chunk of it at a time.
class LineReader {
public:
    LineReader(const Path& path, std::uint64_t size, std::string_view eol, std::size_t chunk_size)
        : file_(path, O_RDONLY), size_(size), eol_(eol),
          chunk_size_((chunk_size + 7) / 8 * 8), // A chunk holds any whole character, and starts on a whole unit.
          converter_(kUTF8, g_text_encoding, Read<std::string>(file_, {0, 4}))
    {
    }

    std::string read(QVRange lines)
    {
        if (!lines.counts_from_end())
            return ReadBufferedFileFromStart(lines.from, lines.to ? lines.to : kNoEnd);
        if (converter_.is_self_synchronising())
            return ReadBufferedFileFromEnd(lines.near(), lines.far());

        // Shift-JIS and its kind can only be read forwards.
        const auto count = count_lines();
        if (lines.near() > count)
            return {};
        return ReadBufferedFileFromStart(count - std::min(lines.far(), count) + 1, count - lines.near() + 1);
    }

private:
    static constexpr auto kNoEnd = std::numeric_limits<std::uint64_t>::max();

    std::string ReadBufferedFileFromStart(std::uint64_t first, std::uint64_t last)
    {
        std::string selected;
        for (std::uint64_t offset = 0, line = 1; offset < size_ && line <= last;) {
            const auto chunk = next_chunk(offset);
            for (std::size_t start = 0; start < chunk.size() && line <= last;) {
                const auto found = chunk.find(eol_, start);
                const auto end = found == chunk.npos ? chunk.size() : found + eol_.size();
                if (line >= first)
                    selected.append(chunk, start, end - start);
                line += found != chunk.npos;
                start = end;
            }
        }
        return selected;
    }

    std::string ReadBufferedFileFromEnd(std::uint64_t near, std::uint64_t far)
    {
        std::deque<std::string> pieces;
        // Counted from the end. A line is entered at its last byte, which only in the file's last line need not end
        // an `eol`.
        std::uint64_t line = 0;
        for (auto end = size_; end > 0 && line <= far;) {
            const auto chunk = previous_chunk(end);
            std::size_t start = chunk.size();
            std::size_t count = 0;
            for (; start > 0; --start) {
                // The last byte first: most bytes end no line, and that test is one comparison.
                line += line == 0 ||
                        (chunk[start - 1] == eol_.back() && std::string_view(chunk).substr(0, start).ends_with(eol_));
                if (line > far)
                    break;
                count += line >= near;
            }
            if (count > 0)
                pieces.push_front(chunk.substr(start, count));
        }

        std::string selected;
        for (; !pieces.empty(); pieces.pop_front())
            selected += pieces.front();
        return selected;
    }

    std::uint64_t count_lines()
    {
        std::uint64_t ended = 0;
        bool unended = false;
        for (std::uint64_t offset = 0; offset < size_;) {
            const auto chunk = next_chunk(offset);
            for (auto found = chunk.find(eol_); found != chunk.npos; found = chunk.find(eol_, found + eol_.size()))
                ++ended;
            unended = chunk.empty() ? unended : !chunk.ends_with(eol_);
        }
        return ended + unended;
    }

    /// The text from `offset` on, which moves to the first byte not converted.
    std::string next_chunk(std::uint64_t& offset)
    {
        const auto bytes = Read<std::string>(file_, {offset, std::min(chunk_size_, size_ - offset)});
        const bool last = bytes.size() < chunk_size_ || offset + bytes.size() == size_;
        std::string_view rest = bytes;
        auto text = TextOr(converter_.convert(rest, offset, last), bytes);
        offset = last ? size_ : offset + bytes.size() - rest.size();
        return text;
    }

    /// The text before `end`, which moves to the first byte converted.
    std::string previous_chunk(std::uint64_t& end)
    {
        const auto start = (std::max(end, chunk_size_) - chunk_size_) / 4 * 4;
        const auto bytes = Read<std::string>(file_, {start, end - start});
        const auto whole = std::string_view(bytes).substr(start ? converter_.bytes_of_earlier_character(bytes) : 0);
        end = start + bytes.size() - whole.size();
        auto rest = whole;
        return TextOr(converter_.convert(rest, end, true), whole);
    }

    QVFile file_;
    std::uint64_t size_;
    std::string eol_;
    std::uint64_t chunk_size_;
    QVTextConverter converter_;
};

void Append(const Path& path, ByteView bytes)
{
    QVFile file(path, O_WRONLY | O_CREAT | O_APPEND);
    const auto old_size = file.status().st_size;
    const BrokenPipeShield shield;
    if (const auto error = Attempt([&] { file.write(bytes); })) {
        // Takes back the part that was written. A file that has grown by more holds someone else's bytes too.
        if (file.status().st_size - old_size < std::ssize(bytes))
            std::ignore = ftruncate(file.descriptor(), old_size);
        throw QVPlugin_Exception(error);
    }
    file.close();
}

} // namespace

QVExtent SelectBytes(QVRange range, std::uint64_t size)
{
    // As by lines, a far end before the first byte starts at it, and only a near end there selects nothing.
    if (range.counts_from_end()) {
        if (range.near() > size)
            return {};
        const auto far = std::min(range.far(), size);
        return {size - far, far - range.near() + 1};
    }
    if (range.is_open() || range.from > size)
        return {};
    return {range.from - 1, (range.to ? std::min(range.to, size) : size) - range.from + 1};
}

std::optional<std::uint64_t> RegularFileSize(const Path& path)
{
    struct stat details;
    const int error = stat(path.c_str(), &details) != 0 ? errno : S_ISREG(details.st_mode) ? 0 : EPERM;
    if (error == ENOENT || error == ENOTDIR)
        return std::nullopt;
    if (error != 0)
        throw filesystem_error("RegularFileSize", path, {error, boost::system::system_category()});
    return details.st_size;
}

Bytes ReadFileAsBinary(const Path& path)
{
    const auto size = RegularFileSize(path);
    if (!size)
        throw QVPlugin_Exception(kFileNotFoundError);
    return Read<Bytes>(QVFile(path, O_RDONLY), {0, *size});
}

std::string ReadFileAsUTF8(const Path& path)
{
    return ReadText(path, {0, TextFileSize(path)});
}

std::string ReadFileAsUTF8Extract(const Path& path, QVRange bytes)
{
    return ReadText(path, SelectBytes(bytes, TextFileSize(path)));
}

std::string ReadFileAsUTF8Extract(const Path& path, QVRange lines, std::string_view eol, std::size_t chunk_size)
{
    const auto size = TextFileSize(path);
    if (size == 0 || lines.is_open())
        return {};
    return LineReader(path, size, eol, chunk_size).read(lines);
}

short write_to_file(const Path& path, ByteView bytes, WriteMode mode)
{
    if (path.empty())
        return EINVAL;
    return Attempt<filesystem_error>([&] {
        if (const auto folder = path.parent_path(); !folder.empty() && !exists(folder))
            create_directories(folder);
        return WriteInExistingFolder(path, bytes, mode);
    });
}

short WriteInExistingFolder(const Path& path, ByteView bytes, WriteMode mode)
{
    return Attempt<filesystem_error>([&] {
        if (mode == WriteMode::kAppend) {
            Append(path, bytes);
        } else {
            QVOutputFile file(path);
            file.write(bytes);
            file.commit();
        }
    });
}

} // namespace quilvane
