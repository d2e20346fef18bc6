#include "Documents/PDF/QVPDFResources.h"

#include "Core/QVError.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace quilvane {

using namespace PoDoFo;

namespace {

/// Compression applied twice lets a kilobyte stand for hours of reading.
constexpr std::size_t kMostDecodedBytes = std::size_t{1} << 30;
/// Real streams have one or two.
constexpr std::size_t kMostFilters = 16;

/// Reports whatever looks like a name in decoded content. Without parsing it may report too many, but never too few.
class NameScanner {
public:
    explicit NameScanner(std::function<void(const PdfName&)> found) : found_(std::move(found)) {}

    void scan(std::string_view bytes)
    {
        while (!bytes.empty()) {
            if (!in_name_) {
                const auto slash = bytes.find('/');
                if (slash == bytes.npos)
                    return;
                bytes.remove_prefix(slash + 1);
                in_name_ = true;
                continue;
            }
            const auto end = std::ranges::find_if_not(
                bytes, [](char byte) { return PdfTokenizer::IsRegular(static_cast<unsigned char>(byte)); });
            name_.append(bytes.begin(), end);
            if (end == bytes.end())
                return; // The name may go on in the next piece.
            close();
            bytes = {end, bytes.end()}; // The byte after the name may begin the next one.
        }
    }

    void close()
    {
        if (!name_.empty())
            found_(PdfName::FromEscaped(name_));
        name_.clear();
        in_name_ = false;
    }

private:
    std::function<void(const PdfName&)> found_;
    std::string name_;
    bool in_name_ = false;
};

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

/// The DecodeParms of a stream's filter: one dictionary for all, or one element each.
const PdfDictionary* ParametersOf(const PdfObject* parameters, std::size_t filter)
{
    if (parameters && parameters->IsArray())
        parameters = filter < parameters->GetArray().size() ? Resolved(&parameters->GetArray()[filter]) : nullptr;
    return parameters && parameters->IsDictionary() ? &parameters->GetDictionary() : nullptr;
}

/// Runs the filters of a stream one after the other on small pieces, so that decoding stops soon after the limit,
/// however many times the content was compressed.
class Decoder {
public:
    Decoder(const PdfObject& object, std::size_t& decoded) : decoded_(decoded)
    {
        const auto filters = PdfFilterFactory::CreateFilterList(&object);
        if (filters.size() > kMostFilters)
            throw PdfError(ePdfError_UnsupportedFilter);
        const auto* parameters = ValueAt(&object, "DecodeParms");
        stages_ = std::vector<Stage>(filters.size());
        for (std::size_t index = 0; index < filters.size(); ++index) {
            auto& stage = stages_[index];
            stage.filter.reset(PdfFilterFactory::Create(filters[index]));
            if (!stage.filter)
                throw PdfError(ePdfError_UnsupportedFilter);
            stage.begun = true;
            stage.filter->BeginDecode(&stage.output, ParametersOf(parameters, index));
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
        if ((decoded_ += bytes.size()) > kMostDecodedBytes)
            throw PdfError(ePdfError_ValueOutOfRange);
        feed(index + 1, bytes, sink);
        output.clear();
    }

    std::size_t& decoded_;
    std::vector<Stage> stages_;
};

/// The objects whose content is drawn as part of this one's.
PDFObjects PartsOf(const PdfObject* object)
{
    PDFObjects parts;
    if (object->IsArray())
        return ValuesOf(object);
    for (const auto key : {"Contents", "Annots", "SMask", "G"}) {
        if (const auto* part = ValueAt(object, key))
            parts.push_back(part);
    }
    for (const auto* glyph : ValuesOf(ValueAt(object, "CharProcs")))
        parts.push_back(glyph);
    for (const auto* appearance : ValuesOf(ValueAt(object, "AP"))) {
        const auto states = appearance->HasStream() ? PDFObjects{appearance} : ValuesOf(appearance);
        parts.insert(parts.end(), states.begin(), states.end());
    }
    return parts;
}

} // namespace

PDFResources QVPDFResourceFinder::used(const PdfObject& user, const PdfObject& resources)
{
    Names sought;
    for (const auto& [kind, entries] : resources.GetDictionary()) {
        if (const auto* names = Resolved(entries); names && names->IsDictionary()) {
            for (const auto& [name, resource] : names->GetDictionary())
                sought.insert(name);
        }
    }

    PDFResources used;
    PDFObjects pending{&user};
    std::unordered_set<const PdfObject*> seen{&user};
    // What has no resources of its own draws with those of its user.
    const auto look_into = [&](const PdfObject* object) {
        if (!ValueAt(object, "Resources") && !IsName(ValueAt(object, "Subtype"), "Image") && seen.insert(object).second)
            pending.push_back(object);
    };
    const auto use = [&](const PdfName& name) {
        for (const auto& [kind, entries] : resources.GetDictionary()) {
            const auto* resource = ValueAt(Resolved(entries), name);
            if (resource && used[kind].emplace(name, resource).second && kind != "ColorSpace" && kind != "Properties")
                look_into(resource);
        }
    };

    // These colour spaces apply without being named.
    for (const auto name : {"DefaultGray", "DefaultRGB", "DefaultCMYK"})
        use(name);
    while (!pending.empty()) {
        const auto* object = pending.back();
        pending.pop_back();
        if (object->HasStream() && object->GetStream()->GetLength() > 0) {
            for (const auto& name : names_in(*object, sought))
                use(name);
        }
        for (const auto* part : PartsOf(object))
            look_into(part);
    }
    return used;
}

auto QVPDFResourceFinder::names_in(const PdfObject& object, const Names& sought) -> const Names&
{
    auto& scan = scans_[&object];
    if (std::includes(scan.sought.begin(), scan.sought.end(), sought.begin(), sought.end()))
        return scan.found;

    // Looking for the names of an earlier scan too means that a stream shared by several users is decoded once.
    auto wanted = scan.sought;
    wanted.insert(sought.begin(), sought.end());
    Names found;
    NameScanner scanner([&](const PdfName& name) {
        if (wanted.contains(name))
            found.insert(name);
    });
    const auto& stream = dynamic_cast<const PdfMemStream&>(*object.GetStream());
    Decoder(object, decoded_)
        .run({stream.Get(), static_cast<std::size_t>(stream.GetLength())},
             [&](std::string_view bytes) { scanner.scan(bytes); });
    scanner.close();
    scan = {std::move(wanted), std::move(found)};
    return scan.found;
}

} // namespace quilvane
