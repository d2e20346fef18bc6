// Loading and counting the pages of a document: the count holds for the document as it is written.

#include "PDFs.h"

using namespace quilvane;
using namespace quilvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto pages = PageCount(bytes))
        ExpectWrittenWith(*Loaded(bytes), *pages, false);
    return 0;
}
