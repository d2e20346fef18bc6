#include "Files/QVTextFiles.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Core/QVTextEncoding.h"
#include "Files/QVFileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <cstring>

namespace quilvane {

namespace {

/// Enough of a file to hold its byte order mark.
std::string BeginningOf(const Path& path)
{
    std::string beginning(4, '\0');
    beginning.resize(QVFile(path, O_RDONLY).read_at(0, beginning).size());
    return beginning;
}

bool IsAllowedInXML(unsigned char high, unsigned char low)
{
    return high != 0 || low >= ' ' || low == '\t' || low == '\n' || low == '\r';
}

/// Hands the allowed units of a UTF-16 file to `keep`, piece by piece, and counts the bytes of the others.
std::uint64_t FilterUnits(const QVFile& file, std::invocable<ByteView> auto keep)
{
    Bytes buffer(256 * 1024);
    const bool little_endian = AsText(file.read_at(0, std::span(buffer).first(2))) == "\xFF\xFE";
    std::uint64_t removed = 0;
    for (std::uint64_t offset = 0;; offset += buffer.size()) {
        const auto piece = file.read_at(offset, buffer);
        std::size_t kept = 0;
        for (std::size_t unit = 0; unit + 1 < piece.size(); unit += 2) {
            if (IsAllowedInXML(piece[unit + little_endian], piece[unit + !little_endian])) {
                piece[kept++] = piece[unit];
                piece[kept++] = piece[unit + 1];
            } else {
                removed += 2;
            }
        }
        keep(piece.first(kept));
        if (piece.size() < buffer.size())
            return removed;
    }
}

/// A folder, a device and a file that we may not write to cannot be an output, and stay.
void RemoveOldOutput(const Path& path)
{
    boost::system::error_code unknown;
    if (is_regular_file(path, unknown) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        remove(path);
}

} // namespace

short WriteTextFile(const Path& path, std::string text, WriteMode mode)
{
    boost::system::error_code unknown; // Writing will tell.
    const bool continues = mode == WriteMode::kAppend && EncodingWritesMark() && is_regular_file(path, unknown);
    return write_to_file(path, EncodeText(std::move(text), continues ? BeginningOf(path) : ""), mode);
}

std::string WithTextAppended(std::string content, std::string text)
{
    if (g_text_encoding == kUTF8 || (IsValidUTF8(content) && content.find('\0') == std::string::npos))
        return EncodeText(std::move(content.append(text)));
    content += EncodeText(std::move(text), content);
    return content;
}

std::uint64_t CountOccurrences(std::string_view text, std::string_view pattern)
{
    std::uint64_t count = 0;
    // Unlike find(), memmem takes linear time whatever the pattern.
    while (const auto* match =
               pattern.empty() ? nullptr : memmem(text.data(), text.size(), pattern.data(), pattern.size())) {
        ++count;
        text.remove_prefix(static_cast<const char*>(match) - text.data() + pattern.size());
    }
    return count;
}

std::uint64_t StripInvalidUTF16Characters(const Path& input, const Path& output)
{
    const auto size = RegularFileSize(input);
    if (!size)
        throw QVPlugin_Exception(kFileNotFoundError);
    const QVFile source(input, O_RDONLY);
    const bool in_place = IsSameFile(input, output);

    const auto removed = FilterUnits(source, [](ByteView) {});
    if (removed == 0) {
        if (!in_place)
            RemoveOldOutput(output);
    } else if (*size % 2 != 0) {
        RecordError(kStripSizeMismatchError);
    } else {
        RegularFileSize(output); // Refuses a folder or a device.
        QVOutputFile cleaned(output);
        FilterUnits(source, [&](ByteView units) { cleaned.write(units); });
        cleaned.commit();
    }
    return removed;
}

} // namespace quilvane
