#pragma once

#include "Documents/PDF/QVPDFObjects.h"

#include <map>
#include <set>
#include <unordered_map>

namespace quilvane {

/// Resources by kind, such as Font or XObject, and by name.
using PDFResources = std::map<PoDoFo::PdfName, std::map<PoDoFo::PdfName, const PdfObject*>>;

/// Finds the resources that content draws with. Many producers give all pages one dictionary, which then holds the
/// pictures and forms of every page, and one content stream may serve many pages: each stream is decoded once, and all
/// the decoding of one finder counts towards one limit. Throws PdfError for damage and when the limit is reached.
class QVPDFResourceFinder {
public:
    /// Those of `resources` that `user` (a page, form, pattern or font) draws with.
    PDFResources used(const PdfObject& user, const PdfObject& resources);

private:
    using Names = std::set<PoDoFo::PdfName>;
    struct Scan {
        /// The names looked for, and those of them that the stream shows.
        Names sought, found;
    };

    /// The names of `sought` that the decoded stream of `object` may show, and perhaps others.
    const Names& names_in(const PdfObject& object, const Names& sought);

    std::unordered_map<const PdfObject*, Scan> scans_;
    std::size_t decoded_ = 0;
};

} // namespace quilvane
