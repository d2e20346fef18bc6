#include "Documents/PDF/QVPDFStreams.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Documents/PDF/QVPDFObjects.h"

#include <algorithm>
#include <optional>

namespace quilvane {

using namespace PoDoFo;

namespace {

bool BeginsWithClosingKeyword(std::string_view text)
{
    return text.starts_with("endstream") || text.starts_with("endobj");
}

bool EndsAfter(std::string_view stream, const PdfObject* length)
{
    constexpr std::size_t kLookAhead = 64;
    return length && length->IsNumber() && static_cast<std::size_t>(length->GetNumber()) <= stream.size() &&
           BeginsWithClosingKeyword(Trimmed(stream.substr(length->GetNumber(), kLookAhead)));
}

std::vector<std::size_t> ClosingKeywords(std::string_view file)
{
    std::vector<std::size_t> offsets;
    for (auto at = file.find("end"); at != file.npos; at = file.find("end", at + 1)) {
        if (BeginsWithClosingKeyword(file.substr(at)))
            offsets.push_back(at);
    }
    return offsets;
}

pdf_int64 SizeWithoutLineEnd(std::string_view stream)
{
    stream.remove_suffix(stream.ends_with('\n'));
    stream.remove_suffix(stream.ends_with('\r'));
    return std::ssize(stream);
}

} // namespace

void MendStreamLengths(PdfMemDocument& document, const PdfRefCountedInputDevice& device, std::string_view file)
{
    const PdfRefCountedBuffer token(4096);
    std::optional<std::vector<std::size_t>> ends; // Searched for once, and in a sound document never.
    const auto mend = [&](PdfParserObject& object) {
        // Read apart from the object itself: a damaged one that has failed once may pass the second time.
        device.Device()->Seek(object.GetOffset());
        PdfTokenizer reader(device, token);
        PdfVariant entries;
        reader.GetNextVariant(entries, nullptr);
        if (!entries.IsDictionary() || !reader.IsNextToken("stream"))
            return;
        std::size_t start = device.Device()->Tell();
        start += file.substr(start, 2) == "\r\n" ? 2 : PdfTokenizer::IsWhitespace(file.at(start));
        if (EndsAfter(file.substr(start), ValueAt(&object, "Length")))
            return;

        if (!ends)
            ends = ClosingKeywords(file);
        const auto end = std::ranges::lower_bound(*ends, start);
        if (end != ends->end() && file.substr(*end).starts_with("endstream"))
            object.GetDictionary().AddKey("Length", SizeWithoutLineEnd(file.substr(start, *end - start)));
        else
            object.GetDictionary().RemoveKey("Length");
    };

    for (auto* object : document.GetObjects()) {
        // Damage is reported only if the object is ever needed.
        auto* stored = dynamic_cast<PdfParserObject*>(object);
        if (stored && Attempt([&] { mend(*stored); }) == kLowMemoryError)
            throw std::bad_alloc();
        device.Device()->Clear();
    }
}

} // namespace quilvane
