#include "Files/QVZlib.h"

#include "Core/QVError.h"
#include "Core/QVFileContents.h"

#include <Poco/Zip/ParseCallback.h>
#include <Poco/Zip/ZipFileInfo.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>
#include <Poco/Zip/ZipUtil.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>

namespace quilvane {

namespace {

using Poco::Zip::ZipFileInfo;
using Poco::Zip::ZipLocalFileHeader;
using Poco::Zip::ZipUtil;

class Zip_Error : public QVPlugin_Exception {
public:
    explicit Zip_Error(const std::string& message) : QVPlugin_Exception(message, kZipError) {}
};

struct Directory {
    std::uint64_t entries;
    std::uint64_t size;
    std::uint64_t offset;
};

/// The central directory, by the records that end every whole archive. Poco's own way, reading entries from the front
/// for as long as there are any, takes plain text and an archive that is cut short for good ones.
Directory LocateDirectory(std::istream& archive, std::uint64_t size)
{
    constexpr std::size_t kEndRecord = 22, kZip64Records = 56 + 20, kLongestComment = 65535;
    std::string tail(std::min(size, kZip64Records + kEndRecord + kLongestComment), '\0');
    archive.seekg(size - tail.size()).read(tail.data(), std::ssize(tail));

    const auto start = tail.size() < kEndRecord ? tail.npos : tail.rfind("PK\5\6", tail.size() - kEndRecord);
    if (start == tail.npos)
        throw Zip_Error("No zip archive");
    const char* record = &tail[start];
    Directory directory{ZipUtil::get16BitValue(record, 10), ZipUtil::get32BitValue(record, 12),
                        ZipUtil::get32BitValue(record, 16)};
    if (start >= kZip64Records && tail.compare(start - kZip64Records, 4, "PK\6\6") == 0) {
        record -= kZip64Records;
        directory = {ZipUtil::get64BitValue(record, 32), ZipUtil::get64BitValue(record, 40),
                     ZipUtil::get64BitValue(record, 48)};
    }

    const auto end = size - tail.size() + (record - tail.data());
    if (directory.size > end || directory.offset != end - directory.size)
        throw Zip_Error("The directory is not where the archive says");
    return directory;
}

/// The entries in the order in which they are stored.
std::vector<ZipFileInfo> ReadDirectory(std::istream& archive, const Directory& directory)
{
    std::vector<ZipFileInfo> entries;
    const std::streamoff end = directory.offset + directory.size;
    for (archive.seekg(directory.offset); archive && archive.tellg() < end;)
        entries.emplace_back(archive, false);
    // There can be more entries than stated: some programs let the 16-bit count overflow.
    if (archive.tellg() != end || entries.size() < directory.entries)
        throw std::runtime_error("The directory is damaged");
    std::ranges::stable_sort(entries, {}, &ZipFileInfo::getOffset);

    // Entries that share their data let a small archive expand without the limit of deflating.
    constexpr std::uint64_t kShortestHeader = 30;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto start = entries[index].getOffset();
        const auto next = index + 1 < entries.size() ? entries[index + 1].getOffset() : directory.offset;
        if (next < start || next - start < kShortestHeader + entries[index].getCompressedSize())
            throw Zip_Error("Entries overlap");
    }
    return entries;
}

/// An entry's own header, with the checksum and the length that only the directory is sure to know.
ZipLocalFileHeader ReadHeader(std::istream& archive, const ZipFileInfo& entry)
{
    struct : Poco::Zip::ParseCallback {
        bool handleZipEntry(std::istream&, const ZipLocalFileHeader&) override { return true; }
    } leave_data_unread;

    archive.clear();
    ZipLocalFileHeader header(archive.seekg(entry.getOffset()), false, leave_data_unread);
    if (header.getFileName() != entry.getFileName() || header.isEncrypted())
        throw Zip_Error("The entry cannot be read");
    header.setSearchCRCAndSizesAfterData(false);
    header.setCRC(entry.getCRC());
    header.setCompressedSize(entry.getCompressedSize());
    return header;
}

/// Where an entry goes. Neither its name nor a link that is in the folder already may lead anywhere else.
Path Destination(Path folder, const std::string& name)
{
    if (name.empty() || name.find('\0') != name.npos || !Poco::Zip::ZipCommon::isValidPath(name))
        throw Zip_Error("Illegal entry name");
    for (const auto& part : Path(name)) {
        if (part.filename_is_dot())
            continue;
        boost::system::error_code unknown; // Making it will tell.
        folder /= part;
        if (part.filename_is_dot_dot() || is_symlink(folder, unknown))
            throw Zip_Error("The entry would leave the folder");
    }
    return folder;
}

void Expand(std::istream& archive, const ZipFileInfo& entry, QVOutputFile& output)
{
    const auto header = ReadHeader(archive, entry);
    Poco::Zip::ZipInputStream content(archive, header);
    char buffer[16 * 1024];
    std::uint64_t size = 0;
    while (content && size <= entry.getUncompressedSize()) {
        size += content.read(buffer, sizeof buffer).gcount();
        output.write(ByteView(buffer, content.gcount()));
    }
    if (content.bad() || size != entry.getUncompressedSize() || !content.crcValid())
        throw Zip_Error("The entry is damaged");
}

void ExtractFile(std::istream& archive, const ZipFileInfo& entry, const Path& destination)
try {
    RegularFileSize(destination); // Refuses a pipe or a device.
    create_directories(destination.parent_path());
    QVOutputFile output(destination);
    Expand(archive, entry, output);
    output.commit();
} catch (const std::bad_alloc&) {
    throw;
} catch (const std::exception& failure) {
    throw Zip_Error(failure.what());
}

} // namespace

short UnZip(const Path& archive, Path folder)
{
    if (archive.empty())
        throw std::invalid_argument("The archive has no path");
    if (!exists(archive))
        return kFileNotFoundError;
    if (!is_regular_file(archive))
        throw Zip_Error("No zip archive");
    std::ifstream stream(archive.native(), std::ios::binary);
    if (!stream)
        throw std::runtime_error("The archive cannot be opened");
    const auto entries = ReadDirectory(stream, LocateDirectory(stream, file_size(archive)));

    if (folder.empty())
        folder = absolute(archive).parent_path();
    create_directories(folder);
    for (const auto& entry : entries) {
        const auto destination = Destination(folder, entry.getFileName());
        if (entry.getFileName().ends_with('/')) {
            ReadHeader(stream, entry); // Shows a file's name that was damaged into a folder's.
            create_directories(destination);
        } else {
            ExtractFile(stream, entry, destination);
        }
    }
    return kNoError;
}

} // namespace quilvane
