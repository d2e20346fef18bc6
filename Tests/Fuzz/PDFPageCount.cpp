// Loading and counting the pages of a document: the count holds for the document as it is written.

#include "PDFMutator.h"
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

#ifdef QUILVANE_FUZZING
// Besides libFuzzer's own changes, deeper nesting and object streams out of range: see PDFMutator.h.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed)
{
    return pdf::MutateInput(data, size, max_size, seed, {});
}
#endif
