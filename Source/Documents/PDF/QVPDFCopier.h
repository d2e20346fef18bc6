#pragma once

#include "Documents/PDF/QVPDFDestinations.h"
#include "Documents/PDF/QVPDFPageTree.h"
#include "Documents/PDF/QVPDFResources.h"

#include <span>
#include <unordered_map>
#include <unordered_set>

namespace quilvane {

/// Copies some pages of a document into the objects of another, with all that they refer to, and nothing that belongs
/// to the pages left out. Both documents must outlive it.
class QVPDFCopier {
public:
    /// `chosen` is a part of `tree.pages`.
    QVPDFCopier(const PoDoFo::PdfMemDocument& source, const QVPDFPageTree& tree, std::span<const QVPDFPage> chosen,
                PoDoFo::PdfVecObjects& target);

    /// The copies of the chosen pages, which are in no page tree yet.
    const std::vector<PdfObject*>& pages() const { return pages_; }
    /// A bookmark without its place in the outline, or null when it is not about the chosen pages.
    PdfObject* copy_bookmark(const PdfObject& bookmark);
    /// The value with all that it refers to.
    PoDoFo::PdfVariant copy(const PdfObject& value);
    /// Null for an object that nothing copied so far refers to.
    const PdfObject* copy_of(const PdfObject* object) const;

private:
    void leave_out_others(const QVPDFPageTree& tree, std::span<const QVPDFPage> chosen);
    void fill_page(PdfObject& copy, const QVPDFPage& page);
    void fill_pending();

    /// A reference to the object's one copy, which fill_pending() completes: chains of references never recurse.
    PoDoFo::PdfVariant refer_to(const PdfObject* object);
    PoDoFo::PdfVariant copy_value(const PdfObject& value);
    PoDoFo::PdfVariant copy_entry(const PdfObject& dictionary, const PoDoFo::PdfName& key, const PdfObject& value);
    PoDoFo::PdfVariant copy_resources(const PdfObject& user, const PdfObject* resources);

    PoDoFo::PdfVecObjects& target_;
    QVPDFDestinations destinations_;
    QVPDFResourceFinder resources_;
    bool copies_all_;
    std::unordered_set<const PdfObject*> chosen_pages_;
    std::unordered_set<const PdfObject*> left_out_;
    std::unordered_map<const PdfObject*, PdfObject*> copies_;
    PDFObjects pending_;
    std::vector<PdfObject*> pages_;
};

} // namespace quilvane
