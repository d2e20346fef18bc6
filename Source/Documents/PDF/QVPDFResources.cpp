#include "Documents/PDF/QVPDFResources.h"

#include "Core/QVError.h"
#include "Documents/PDF/QVPDFStreams.h"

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
    DecodeStream(object, decoded_, [&](std::string_view bytes) { scanner.scan(bytes); });
    scanner.close();
    scan = {std::move(wanted), std::move(found)};
    return scan.found;
}

} // namespace quilvane
