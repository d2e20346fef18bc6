#pragma once

#include "Documents/PDF/QVPDFObjects.h"

#include <map>

namespace quilvane {

/// Resources by kind, such as Font or XObject, and by name.
using PDFResources = std::map<PoDoFo::PdfName, std::map<PoDoFo::PdfName, const PdfObject*>>;

/// Those of `resources` that `user` (a page, form, pattern or font) draws with. Many producers give all pages one
/// dictionary, which then holds the pictures and forms of every page.
PDFResources UsedResources(const PdfObject& user, const PdfObject& resources);

} // namespace quilvane
