#include "Files/QVZlib.h"

#include "Core/QVError.h"
#include "Core/QVFileBuffer.h"
#include "Core/QVText.h"
#include "Files/QVFileSystem.h"

#include <Poco/Zip/Compress.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>

namespace quilvane {

namespace {

struct Member {
    Path source;
    Path name;
    bool is_folder;
};

/// A folder keeps its name when its path ends in slashes.
Path WithoutFinalSlashes(const std::string& path)
{
    if (path.empty())
        throw std::invalid_argument("An item has no path");
    return path.substr(0, std::max<std::size_t>(path.find_last_not_of('/') + 1, 1));
}

Path BaseName(const Path& item)
{
    const bool unnamed = item.filename_is_dot() || item.filename_is_dot_dot();
    return (unnamed && exists(item) ? canonical(item) : item).filename();
}

void AddMembers(const Path& item, const Path& archive, std::vector<Member>& members)
{
    const auto name = BaseName(item);
    members.emplace_back(item, name, is_directory(item));
    if (!members.back().is_folder)
        return;
    for (const auto& entry : WalkFolder(item, true)) {
        if (!IsSameFile(entry.path, archive))
            members.emplace_back(entry.path, name / entry.below, entry.is_folder);
    }
}

/// Poco must be told beforehand. The margin is for data that grows when it is deflated.
bool NeedsZip64(const std::vector<Member>& members)
{
    std::uint64_t size = 0;
    for (const auto& member : members)
        size += member.is_folder ? 0 : file_size(member.source); // Throws for a pipe, which could not be opened safely.
    return size > 4'000'000'000;
}

/// Put together from its parts, since Poco would expand a "~" in a text.
Poco::Path EntryName(const Member& member)
{
    Poco::Path name;
    for (const auto& part : member.name)
        name.pushDirectory(part.native());
    return member.is_folder ? name : name.makeFile();
}

void Pack(const Member& member, Poco::Zip::Compress& compressor)
{
    const Poco::DateTime modified(Poco::Timestamp::fromEpochTime(last_write_time(member.source)));
    if (member.is_folder) {
        compressor.addDirectory(EntryName(member), modified);
        return;
    }
    std::ifstream content(member.source.native(), std::ios::binary);
    content.exceptions(std::ios::badbit); // Poco takes a failed read for the end of the file.
    compressor.addFile(content, modified, EntryName(member), Poco::Zip::ZipCommon::CM_DEFLATE,
                       Poco::Zip::ZipCommon::CL_MAXIMUM);
}

/// Writes the central directory, then mends two fields that Poco writes alike for every entry. It gives MS-DOS as the
/// origin, which makes `unzip` read a UTF-8 name in a DOS code page; VFAT has the same attributes and no such code
/// page. It marks every name as UTF-8, in the high byte of the flags, where it sets nothing else; the entry's own
/// header and the directory must agree.
void Close(Poco::Zip::Compress& compressor, std::ostream& stream)
{
    constexpr std::streamoff kOriginOffset = 5, kDirectoryFlagsOffset = 9, kHeaderFlagsOffset = 7;
    constexpr char kUTF8Flag = 0x08;
    auto position = stream.tellp();
    const auto directory = compressor.close();
    for (auto entry = directory.fileInfoBegin(); entry != directory.fileInfoEnd(); ++entry) {
        // A Linux name may be any bytes, and a reader that trusts the mark fails on a name that is not UTF-8, and with
        // it on the whole archive; such a name goes unmarked, byte for byte.
        const char flags = IsValidUTF8(entry->second.getFileName()) ? kUTF8Flag : 0;
        stream.seekp(position + kOriginOffset).put(Poco::Zip::ZipCommon::HS_VFAT);
        stream.seekp(position + kDirectoryFlagsOffset).put(flags);
        stream.seekp(static_cast<std::streamoff>(entry->second.getOffset()) + kHeaderFlagsOffset).put(flags);
        position += entry->second.getHeaderSize();
    }
}

void WriteArchive(const std::vector<Member>& members, const Path& archive)
{
    const bool zip64 = NeedsZip64(members);
    QVOutputFile output(archive);
    QVFileBuffer buffer(output.work_file().file());
    std::ostream stream(&buffer);
    Poco::Zip::Compress compressor(stream, true, zip64);
    for (const auto& member : members) {
        Pack(member, compressor);
        buffer.finish();
    }
    Close(compressor, stream);
    buffer.finish();
    output.commit();
}

} // namespace

short Zip(const QVValueList<std::string>& items, Path archive)
{
    std::map<std::string, Path> by_name;
    for (const auto& item : items.values) {
        const auto path = WithoutFinalSlashes(item);
        by_name[ToLower(BaseName(path).native())] = path;
    }
    if (by_name.empty() || !exists(by_name.begin()->second))
        return kFileNotFoundError;
    if (archive.empty())
        archive = by_name.begin()->second.native() + ".zip";
    if (std::ranges::any_of(items.values, [&](const Path& item) { return IsSameFile(item, archive); }))
        return EINVAL;

    short code = by_name.size() < items.values.size() ? kDuplicateNameError : kNoError;
    std::vector<Member> members;
    for (const auto& [name, item] : by_name) {
        if (!exists(item)) {
            code = kFileNotFoundError;
            break;
        }
        AddMembers(item, archive, members);
    }
    WriteArchive(members, archive);
    return code;
}

} // namespace quilvane
