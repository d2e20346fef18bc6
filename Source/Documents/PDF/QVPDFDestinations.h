#pragma once

#include "Documents/PDF/QVPDFObjects.h"

#include <map>
#include <string>

namespace quilvane {

/// Where a document's links and bookmarks lead.
class QVPDFDestinations {
public:
    explicit QVPDFDestinations(const PdfObject* catalog);

    /// The array of page and position that a destination, named or not, stands for; or null.
    const PdfObject* find(const PdfObject* destination) const;
    /// The page of this document that a link or bookmark leads to; or null.
    const PdfObject* page_of(const PdfObject* link) const;

private:
    const PdfObject* by_name_;
    std::map<std::string, const PdfObject*> by_string_;
};

bool IsGoToAction(const PdfObject* object);

} // namespace quilvane
