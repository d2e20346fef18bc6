// A container as the host hands it over: streams of any type and content, one of which is its content, perhaps
// compressed; and the size of a picture in a container that the plug-in makes.

#include "Bridge/QVContainer.h"
#include "Core/QVGzip.h"
#include "FuzzInput.h"

#include <cstdint>
#include <utility>

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

/// A picture's size is kept only when both sides fit the host's 16 bits, and then reads back as it was.
void CheckSize(FuzzInput& input)
{
    long sides[2] = {};
    for (auto& side : sides) {
        for (int byte = 0; byte < 3; ++byte)
            side = side << 8 | input.byte();
        side -= 0x10000;
    }
    const auto picture = MakeContainer("a.png", {}, QVQuadChar("PNGf"), sides[0], sides[1]);
    short width = 0, height = 0;
    const bool sized = picture->GetSIZEData(width, height) == 0;
    Expect(sized == (std::in_range<std::uint16_t>(sides[0]) && std::in_range<std::uint16_t>(sides[1])));
    Expect(!sized || (SizeFromHost(width) == sides[0] && SizeFromHost(height) == sides[1]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    CheckSize(input);
    const fmx::BinaryDataUniquePtr container;
    // Each stream: a type, the size of its data, and the data.
    while (!input.empty()) {
        const std::string_view types[] = {"MAIN", "FILE", "ZLIB", "snd ", "JPEG", "PNGf", "FORK", "SIZE", "DPI_"};
        const auto choice = input.byte();
        std::string type(choice < 0xF0 ? types[choice % std::size(types)] : input.until('\0').substr(0, 4));
        type.resize(4, ' ');
        const auto stream = input.take(input.byte());
        container->Add(*QVQuadChar(type).get_type(), static_cast<std::uint32_t>(stream.size()), stream.data());
    }

    ContainerFileName(*container);
    const int index = PreferredContainerType(*container);
    Expect(index >= kNoStream && index < container->GetCount());
    if (index == kNoStream)
        return 0;
    const auto bytes = DataAsVectorChar(*container, index);
    Expect(bytes.size() == container->GetSize(index));
    if (StreamIsCompressed(*container))
        UncompressContainerStream(bytes);
    return 0;
}
