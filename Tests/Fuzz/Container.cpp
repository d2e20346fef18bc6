// A container as the host hands it over: streams of any type and content, one of which is its content, perhaps
// compressed.

#include "Bridge/QVContainer.h"
#include "Core/QVGzip.h"
#include "FuzzInput.h"

using namespace quilvane;
using namespace quilvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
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
