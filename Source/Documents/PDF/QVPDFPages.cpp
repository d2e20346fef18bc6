#include "Documents/PDF/QVPDFPages.h"

#include "Documents/PDF/QVPDFCopier.h"

#include <algorithm>

namespace quilvane {

using namespace PoDoFo;

namespace {

PdfObject& OutlineOf(PdfMemDocument& document)
{
    auto* outline = document.GetCatalog()->GetIndirectKey("Outlines");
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
    if (auto* last = parent.GetIndirectKey("Last"); last && last->IsDictionary()) {
        last->GetDictionary().AddKey("Next", bookmark.Reference());
        bookmark.GetDictionary().AddKey("Prev", last->Reference());
    } else {
        entries.AddKey("First", bookmark.Reference());
    }
    entries.AddKey("Last", bookmark.Reference());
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
        pending.push_back({ValueAt(bookmark, "Next"), parent});
        pending.push_back({ValueAt(bookmark, "First"), copy ? copy : parent});
    }
}

} // namespace

std::size_t CountPages(const PdfMemDocument& document)
{
    return QVPDFPageTree(document).pages.size();
}

void AppendPages(PdfMemDocument& target, const PdfMemDocument& source, std::size_t first, std::size_t count)
{
    const QVPDFPageTree tree(source);
    if (first > 0 && first >= tree.pages.size())
        throw PdfError(ePdfError_PageNotFound);
    const auto rest = std::span(tree.pages).subspan(first);
    QVPDFCopier copier(source, tree, rest.first(std::min(count, rest.size())), target.GetObjects());
    AddToPageTree(target, copier.pages());
    AppendBookmarks(target, source, copier);
    target.SetPdfVersion(std::max(target.GetPdfVersion(), source.GetPdfVersion()));
}

} // namespace quilvane
