// Taking a range of pages into a new document, as QV_PDFGetPages does: pages N to M give M - N + 1 pages, cut off at
// the last one, and so does the document written from them.

#include "PDFMutator.h"
#include "PDFs.h"

#include <algorithm>

using namespace quilvane;
using namespace quilvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    // The first page's index; how many pages, where 0 means all from there on.
    const std::size_t first = input.byte() % 8, wanted = input.byte() % 8;
    const auto count = wanted == 0 ? kAllPages : wanted;
    const auto source = Loaded(input.rest());
    if (!source)
        return 0;
    const auto pages = PageCount(input.rest());

    auto taken = NewPDF();
    const auto error = Attempt<PdfError>([&] { AppendPages(*taken, *source, first, count); });
    if (pages && first > 0 && first >= *pages)
        Expect(error == PoDoFo::ePdfError_PageNotFound);
    if (error != kNoError)
        return 0;
    Expect(pages.has_value());
    const auto expected = std::min(count, *pages - first);
    Expect(CountPages(*taken) == expected);
    ExpectWrittenWith(*taken, expected, true);
    return 0;
}

#ifdef QUILVANE_FUZZING
// Besides libFuzzer's own changes, deeper nesting and object streams out of range: see PDFMutator.h.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed)
{
    return pdf::MutateInput(data, size, max_size, seed, {.parameters = 2});
}
#endif
