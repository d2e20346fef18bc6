// The codec of compressed containers: damaged streams, and streams of our own that must expand back to their data.

#include "Core/QVGzip.h"
#include "FuzzInput.h"

using namespace quilvane;
using quilvane::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    UncompressContainerStream(input);

    // Whatever is compressed expands back to itself, and so do two members in a row.
    const auto split = size == 0 ? 0 : data[0] % (size + 1);
    const auto first = input.substr(0, split), second = input.substr(split);
    auto stream = CompressContainerStream(first);
    Expect(AsText(UncompressContainerStream(stream)) == first);
    const auto member = CompressContainerStream(second);
    stream.insert(stream.end(), member.begin(), member.end());
    Expect(AsText(UncompressContainerStream(stream)) == input);

    // A stream cut short gives what it held so far.
    const auto cut = UncompressContainerStream(ByteView(stream).first(stream.size() * split / (size + 1)));
    Expect(input.starts_with(AsText(cut)));

    // Bytes after the last member that do not begin another are ignored.
    if (!second.starts_with("\x1F\x8B")) {
        stream = CompressContainerStream(first);
        stream.insert(stream.end(), second.begin(), second.end());
        Expect(AsText(UncompressContainerStream(stream)) == first);
    }
    return 0;
}
