// Appending one document to another, as QV_PDFAppend does: the result holds the pages of both, also once written.
// The input is the length of the first document in two bytes, the first and then the second.

#include "PDFMutator.h"
#include "PDFs.h"

using namespace quilvane;
using namespace quilvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::size_t length = input.byte() * 256 + input.byte();
    const auto first = input.take(length);
    const auto target = Loaded(first), source = Loaded(input.rest());
    if (!target || !source)
        return 0;
    const auto pages = PageCount(first), added = PageCount(input.rest());

    const auto error = Attempt<PdfError>([&] { AppendPages(*target, *source); });
    if (error != kNoError)
        return 0;
    Expect(pages && added);
    Expect(CountPages(*target) == *pages + *added);
    ExpectWrittenWith(*target, *pages + *added, true);
    return 0;
}

#ifdef QUILVANE_FUZZING
// Besides libFuzzer's own changes, deeper nesting and object streams out of range: see PDFMutator.h.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed)
{
    return pdf::MutateInput(data, size, max_size, seed, {.two = true});
}
#endif
