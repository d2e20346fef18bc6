#include "Documents/PDF/QVPDFResources.h"

#include <functional>
#include <string_view>
#include <unordered_set>

namespace quilvane {

using namespace PoDoFo;

namespace {

/// Reports whatever looks like a name in decoded content. Without parsing it may report too many, but never too few.
class NameScanner : public PdfOutputStream {
public:
    explicit NameScanner(std::function<void(const PdfName&)> found) : found_(std::move(found)) {}

    pdf_long Write(const char* bytes, pdf_long count) override
    {
        if ((scanned_ += count) > kMostBytes)
            throw PdfError(ePdfError_ValueOutOfRange);
        for (const unsigned char byte : std::string_view(bytes, count)) {
            if (in_name_ && PdfTokenizer::IsRegular(byte)) {
                name_ += static_cast<char>(byte);
            } else {
                Close();
                in_name_ = byte == '/';
            }
        }
        return count;
    }

    void Close() override
    {
        if (!name_.empty())
            found_(PdfName::FromEscaped(name_));
        name_.clear();
        in_name_ = false;
    }

private:
    /// Compression applied twice lets a kilobyte stand for hours of reading.
    static constexpr pdf_long kMostBytes = pdf_long{1} << 30;

    std::function<void(const PdfName&)> found_;
    std::string name_;
    bool in_name_ = false;
    pdf_long scanned_ = 0;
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

PDFResources UsedResources(const PdfObject& user, const PdfObject& resources)
{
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
    NameScanner scanner(use);
    while (!pending.empty()) {
        const auto* object = pending.back();
        pending.pop_back();
        if (object->HasStream() && object->GetStream()->GetLength() > 0)
            object->GetStream()->GetFilteredCopy(&scanner);
        scanner.Close();
        for (const auto* part : PartsOf(object))
            look_into(part);
    }
    return used;
}

} // namespace quilvane
