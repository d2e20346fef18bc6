/*
 * Appends a range of one document's pages to another, along with their bookmarks, layers and form.
 * One copier serves all steps, and their order matters: numbers are reserved before it creates
 * objects, and layers and fields are taken over only if it has already copied them for the pages
 * or bookmarks.
 */
#include "Documents/PDF/QVPDFPages.h"

#include "Documents/PDF/QVPDFCopier.h"

#include <algorithm>

namespace quilvane {

using namespace PoDoFo;

namespace {

PdfObject& OutlineOf(PdfMemDocument& document)
{
    auto* outline = document.GetCatalog()->GetIndirectKey("Outlines");
    // Bookmarks name the outline as their parent by reference, so one that is not an object of its
    // own is replaced.
    if (!outline || !outline->IsDictionary() || !outline->Reference().IsIndirect()) {
        outline = document.GetObjects().CreateObject("Outlines");
        document.GetCatalog()->GetDictionary().AddKey("Outlines", outline->Reference());
    }
    return *outline;
}

/// A count is negative when the bookmark is closed, as every copied one is. The outline itself is always open.
void AddBookmark(PdfObject& parent, PdfObject& bookmark, int count_step)
{
    auto& entries = parent.GetDictionary();
    // An existing last child is chained to the new one; without it, the bookmark becomes the
    // first.
    if (auto* last = parent.GetIndirectKey("Last"); last && last->IsDictionary()) {
        last->GetDictionary().AddKey("Next", bookmark.Reference());
        bookmark.GetDictionary().AddKey("Prev", last->Reference());
    } else {
        entries.AddKey("First", bookmark.Reference());
    }
    entries.AddKey("Last", bookmark.Reference());
    // A missing count reads as 0. A copied bookmark with three children ends at -3, and two added
    // at the top raise the outline's count by 2. Narrowing to int first keeps the sum from
    // overflowing, whatever the document states.
    entries.AddKey("Count", pdf_int64{static_cast<int>(entries.GetKeyAsLong("Count"))} + count_step);
    bookmark.GetDictionary().AddKey("Parent", parent.Reference());
}

/// The children of a bookmark that is left out take its place.
void AppendBookmarks(PdfMemDocument& target, const PdfMemDocument& source, QVPDFCopier& copier)
{
    struct Pending {
        const PdfObject* bookmark;
        PdfObject* parent_copy;
    };
    std::vector<Pending> pending{{ValueAt(ValueAt(source.GetCatalog(), "Outlines"), "First"), nullptr}};
    // Starting with null in the set skips a missing First or Next by the same test that ends
    // loops.
    std::unordered_set<const PdfObject*> seen{nullptr};
    while (!pending.empty()) {
        const auto [bookmark, parent] = pending.back();
        pending.pop_back();
        if (!seen.insert(bookmark).second)
            continue;
        auto* copy = copier.copy_bookmark(*bookmark);
        if (copy && parent)
            AddBookmark(*parent, *copy, -1);
        else if (copy)
            AddBookmark(OutlineOf(target), *copy, +1);
        // The next sibling is pushed first and so popped last. If A is left out and has the child
        // A1, then A1 is added to A's parent before A's sibling B.
        pending.push_back({ValueAt(bookmark, "Next"), parent});
        pending.push_back({ValueAt(bookmark, "First"), copy ? copy : parent});
    }
}

/// A dictionary's entry, which is first set to `empty` unless it has a value of that type.
PdfObject& Entry(PdfObject& dictionary, const PdfName& key, const PdfVariant& empty)
{
    // A value of the wrong type is replaced too, so callers can use the result as the type of
    // `empty` without checking.
    if (const auto* value = dictionary.GetIndirectKey(key); !value || value->GetDataType() != empty.GetDataType())
        dictionary.GetDictionary().AddKey(key, empty);
    return *dictionary.MustGetIndirectKey(key);
}

/// A layer that its document does not list is shown, also one that was hidden.
void AppendLayers(PdfMemDocument& target, const PdfMemDocument& source, const QVPDFCopier& copier)
{
    const auto* properties = ValueAt(source.GetCatalog(), "OCProperties");
    const auto* settings = ValueAt(properties, "D");
    const bool hidden_by_default = IsName(ValueAt(settings, "BaseState"), "OFF");
    // Only the list that departs from the base state matters: ON if layers are hidden by default,
    // OFF otherwise.
    const auto listed = ValuesOf(ValueAt(settings, hidden_by_default ? "ON" : "OFF"));
    const std::unordered_set exceptions(listed.begin(), listed.end());
    for (const auto* layer : ValuesOf(ValueAt(properties, "OCGs"))) {
        // A layer that no copied object refers to is not taken over.
        if (const auto* copy = copier.copy_of(layer)) {
            auto& layers = Entry(*target.GetCatalog(), "OCProperties", PdfDictionary());
            // A listed layer has the opposite of the base state. With layers shown by default, one
            // in OFF gives false != true, so OFF; with layers hidden by default, one in ON gives
            // true != true, so ON. The state is written out because the target may have another
            // base state.
            const auto state = hidden_by_default != exceptions.contains(layer) ? "OFF" : "ON";
            Entry(layers, "OCGs", PdfArray()).GetArray().push_back(copy->Reference());
            Entry(Entry(layers, "D", PdfDictionary()), state, PdfArray()).GetArray().push_back(copy->Reference());
        }
    }
}

/// Without their form, fields may show no value. Two forms are not merged: fields of one name would share their value.
void AdoptForm(PdfMemDocument& target, const PdfMemDocument& source, QVPDFCopier& copier)
{
    const auto* original = ValueAt(source.GetCatalog(), "AcroForm");
    PdfArray fields;
    for (const auto* field : ValuesOf(ValueAt(original, "Fields"))) {
        // Copied fields are those that the copied objects led to, for instance by the Parent of a
        // widget.
        if (const auto* copy = copier.copy_of(field))
            fields.push_back(copy->Reference());
    }
    // A target that has a form keeps it unchanged.
    if (fields.empty() || ValueAt(target.GetCatalog(), "AcroForm"))
        return;

    auto& form = Entry(*target.GetCatalog(), "AcroForm", PdfDictionary());
    form.GetDictionary().AddKey("Fields", fields);
    for (const auto key : {"NeedAppearances", "DA", "Q"}) {
        if (const auto* value = ValueAt(original, key))
            form.GetDictionary().AddKey(key, copier.copy(*value));
    }
    // Of the form's resources, only the fonts are taken over.
    if (const auto* fonts = ValueAt(ValueAt(original, "DR"), "Font"))
        Entry(form, "DR", PdfDictionary()).GetDictionary().AddKey("Font", copier.copy(*fonts));
}

/// New objects must not take a number that the document refers to but lacks, or the reference would lead to them.
void ReserveReferencedNumbers(PdfMemDocument& document)
{
    auto& objects = document.GetObjects();
    // The stack starts with all objects and then takes only what lies directly inside them.
    // References are noted but not followed, so loops among objects do no harm.
    PDFObjects pending(objects.begin(), objects.end());
    while (!pending.empty()) {
        const auto* value = pending.back();
        pending.pop_back();
        // Larger numbers are ignored, so that a damaged reference cannot drive the numbering
        // beyond what readers must accept.
        if (value->IsReference() && value->GetReference().ObjectNumber() <= kMostObjectNumber) {
            objects.SetObjectCount(value->GetReference());
        } else if (value->IsArray()) {
            for (const auto& element : value->GetArray())
                pending.push_back(&element);
        } else if (value->IsDictionary()) {
            for (const auto& [key, entry] : value->GetDictionary().GetKeys())
                pending.push_back(entry);
        }
    }
}

} // namespace

std::size_t CountPages(const PdfMemDocument& document)
{
    // The pages are counted by walking the tree, which throws if it is broken, and not taken from
    // the stated count.
    return QVPDFPageTree(document).pages.size();
}

void AppendPages(PdfMemDocument& target, const PdfMemDocument& source, std::size_t first, std::size_t count)
{
    // A broken source throws here, before the target is touched.
    const QVPDFPageTree tree(source);
    // Starting at 0 is allowed even for a source without pages, and then no pages are appended.
    if (first > 0 && first >= tree.pages.size())
        throw PdfError(ePdfError_PageNotFound);
    const auto rest = std::span(tree.pages).subspan(first);
    ReserveReferencedNumbers(target);
    // The count is cut to what is left: of five pages, first 3 and count 10 give the two at
    // indexes 3 and 4.
    QVPDFCopier copier(source, tree, rest.first(std::min(count, rest.size())), target.GetObjects());
    AddToPageTree(target, copier.pages());
    AppendBookmarks(target, source, copier);
    AppendLayers(target, source, copier);
    AdoptForm(target, source, copier);
    target.SetPdfVersion(std::max(target.GetPdfVersion(), source.GetPdfVersion()));
}

} // namespace quilvane
