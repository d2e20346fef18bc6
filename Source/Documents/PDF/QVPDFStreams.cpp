#include "Documents/PDF/QVPDFStreams.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Documents/PDF/QVPDFObjects.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

/// Real streams have one or two.
constexpr std::size_t kMostFilters = 16;

/// What a filter decodes, kept until it has returned: nothing of ours may throw through PoDoFo's filters, whose
/// destructors abort the process when one did.
class Collected : public PdfOutputStream {
public:
    pdf_long Write(const char* bytes, pdf_long count) override
    {
        if (error_ == kNoError)
            error_ = Attempt([&] { bytes_.append(bytes, count); });
        return count;
    }
    void Close() override {}

    /// What has come since the last clear().
    std::string_view bytes() const
    {
        if (error_ != kNoError)
            throw QVPlugin_Exception(error_);
        return bytes_;
    }
    void clear() { bytes_.clear(); }

private:
    std::string bytes_;
    short error_ = kNoError;
};

/// The DecodeParms of a stream's filter.
const PdfDictionary* ParametersOf(const PdfObject& object, std::size_t filter, DecodeParameters rule)
{
    if (rule == DecodeParameters::Loading) {
        const auto* parameters = object.GetDictionary().GetKey("DecodeParms");
        return parameters && parameters->IsDictionary() ? &parameters->GetDictionary() : &object.GetDictionary();
    }
    const auto* parameters = ValueAt(&object, "DecodeParms");
    if (parameters && parameters->IsArray())
        parameters = filter < parameters->GetArray().size() ? Resolved(&parameters->GetArray()[filter]) : nullptr;
    return parameters && parameters->IsDictionary() ? &parameters->GetDictionary() : nullptr;
}

/// Runs the filters of a stream one after the other on small pieces, so that decoding stops soon after the limit,
/// however many times the content was compressed.
class Decoder {
public:
    Decoder(const PdfObject& object, std::size_t& decoded, DecodeParameters parameters) : decoded_(decoded)
    {
        const auto filters = PdfFilterFactory::CreateFilterList(&object);
        if (filters.size() > kMostFilters)
            throw PdfError(ePdfError_UnsupportedFilter);
        stages_ = std::vector<Stage>(filters.size());
        for (std::size_t index = 0; index < filters.size(); ++index) {
            auto& stage = stages_[index];
            stage.filter.reset(PdfFilterFactory::Create(filters[index]));
            if (!stage.filter)
                throw PdfError(ePdfError_UnsupportedFilter);
            stage.begun = true;
            stage.filter->BeginDecode(&stage.output, ParametersOf(object, index, parameters));
        }
    }

    /// Gives `sink` the decoded content of `encoded` in pieces.
    void run(std::string_view encoded, const std::function<void(std::string_view)>& sink)
    {
        feed(0, encoded, sink);
        for (std::size_t index = 0; index < stages_.size(); ++index) {
            stages_[index].begun = false;
            stages_[index].filter->EndDecode();
            pass_on(index, sink);
        }
    }

private:
    static constexpr std::size_t kPiece = 1024;

    struct Stage {
        Collected output; // Outlives the filter, which writes into it as it ends.
        std::unique_ptr<PdfFilter> filter;
        bool begun = false;

        /// A filter that is destroyed before it has ended aborts the process. One that has failed refuses to end.
        ~Stage()
        {
            if (begun)
                Attempt([&] { filter->EndDecode(); });
        }
    };

    void feed(std::size_t index, std::string_view bytes, const std::function<void(std::string_view)>& sink)
    {
        if (index == stages_.size())
            return sink(bytes);
        for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
            const auto piece = bytes.substr(offset, kPiece);
            stages_[index].filter->DecodeBlock(piece.data(), std::ssize(piece));
            pass_on(index, sink);
        }
    }

    /// Gives what a filter has decoded to the next one.
    void pass_on(std::size_t index, const std::function<void(std::string_view)>& sink)
    {
        auto& output = stages_[index].output;
        const auto bytes = output.bytes();
        if ((decoded_ += bytes.size()) > kMostDecodedPDFBytes)
            throw PdfError(ePdfError_ValueOutOfRange);
        feed(index + 1, bytes, sink);
        output.clear();
    }

    std::size_t& decoded_;
    std::vector<Stage> stages_;
};

} // namespace

void MendStreamLengths(PdfMemDocument& document, const PdfRefCountedInputDevice& device, std::string_view file,
                       std::size_t token_buffer)
{
    // Read as the parser read them, whose tokens were checked.
    const PdfRefCountedBuffer token(token_buffer);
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

void DecodeStream(const PdfObject& object, std::size_t& decoded, const std::function<void(std::string_view)>& sink,
                  DecodeParameters parameters)
{
    const auto* stream = object.HasStream() ? dynamic_cast<const PdfMemStream*>(object.GetStream()) : nullptr;
    if (!stream)
        throw PdfError(ePdfError_InvalidStream);
    Decoder(object, decoded, parameters).run({stream->Get(), static_cast<std::size_t>(stream->GetLength())}, sink);
}

} // namespace quilvane
