// Zip archives from outside, unpacked into a folder that holds a link to another one beside it. Whatever the archive
// holds, nothing may be written anywhere but below the folder, and not through the link. And what the zip library
// packs must unpack as it was.

#include "Core/QVError.h"
#include "Core/QVFileContents.h"
#include "Files/QVZlib.h"
#include "FuzzInput.h"

#include <Poco/Zip/Compress.h>
#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

using namespace quilvane;
using namespace quilvane::fuzz;
using namespace boost::filesystem;

namespace {

/// A folder of this process's own, in $TMPDIR, with the archive, the folder it unpacks into and the one beside it.
struct Scratch {
    Scratch()
    {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/quilvane-unzip-XXXXXX";
        Expect(mkdtemp(name.data()) != nullptr);
        root = name;
        archive = root / "archive.zip";
        inside = root / "inside";
        outside = root / "outside";
        create_directory(outside);
        links = {{inside / "link", outside}, {inside / "file", outside / "file"}};
    }
    ~Scratch() { remove_all(root); }

    /// An empty folder to unpack into, but for links into `outside` that no entry may lead through: one to the folder
    /// and one to a file that is not there yet.
    void renew() const
    {
        remove_all(inside);
        create_directory(inside);
        for (const auto& [link, target] : links)
            create_symlink(target, link);
    }

    Path root, archive, inside, outside;
    std::map<Path, Path> links;
};

const Scratch scratch;

/// Everything below the root, not following links, is the archive, `outside` (empty), and below `inside` only
/// folders, files and the two links as they were made.
void ExpectNothingOutside(ByteView archive)
{
    for (recursive_directory_iterator entry(scratch.root), end; entry != end; ++entry) {
        const auto& path = entry->path();
        const auto type = entry->symlink_status().type();
        if (path == scratch.archive) {
            Expect(type == regular_file && AsText(ReadFileAsBinary(path)) == AsText(archive));
        } else if (const auto link = scratch.links.find(path); link != scratch.links.end()) {
            Expect(type == symlink_file && read_symlink(path) == link->second);
        } else if (path != scratch.outside && path != scratch.inside) {
            const auto relative = path.lexically_relative(scratch.inside);
            Expect(!relative.empty() && *relative.begin() != ".." && (type == regular_file || type == directory_file));
        }
    }
    Expect(is_empty(scratch.outside));
}

/// Unpacks, and tells whether that succeeded.
bool Unpacked(const Path& archive)
{
    try {
        return UnZip(archive, scratch.inside) == kNoError;
    } catch (const std::exception&) { // Answered as an error code by the function's catch ladder.
    }
    return false;
}

/// Two entries made from the input's bytes, packed as the library packs them, come back as they were.
void ExpectRoundTrip(FuzzInput input)
{
    const auto first = input.take(input.byte() * 4), second = input.rest();
    std::ostringstream packed;
    Poco::Zip::Compress compressor(packed, true);
    for (const auto& [name, content] : {std::pair{"first", first}, {"sub/second", second}}) {
        std::istringstream stream{std::string(content)};
        compressor.addFile(stream, Poco::DateTime(), Poco::Path(name), Poco::Zip::ZipCommon::CM_DEFLATE);
    }
    compressor.close();
    const auto archive = scratch.root / "packed.zip";
    Expect(write_to_file(archive, ByteView(packed.view())) == 0);
    scratch.renew();
    Expect(Unpacked(archive));
    Expect(AsText(ReadFileAsBinary(scratch.inside / "first")) == first);
    Expect(AsText(ReadFileAsBinary(scratch.inside / "sub" / "second")) == second);
    remove(archive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView archive(reinterpret_cast<const char*>(data), size);
    Expect(write_to_file(scratch.archive, archive) == 0);
    scratch.renew();
    Unpacked(scratch.archive);
    ExpectNothingOutside(archive);

    ExpectRoundTrip(FuzzInput(data, size));
    return 0;
}
