#pragma once

// Finding one's way in a document that may be damaged or hostile: whatever is missing or of another type is null.

#include <podofo/podofo.h>

#include <vector>

namespace quilvane {

using PoDoFo::PdfObject;
using PDFObjects = std::vector<const PdfObject*>;

/// The highest object number that a reader must accept.
inline constexpr PoDoFo::pdf_objnum kMostObjectNumber = 8'388'607;

/// What a reference leads to; any other value itself.
const PdfObject* Resolved(const PdfObject* value);
/// A dictionary's value, resolved.
const PdfObject* ValueAt(const PdfObject* dictionary, const PoDoFo::PdfName& key);
/// The elements of an array or the values of a dictionary, resolved. Those that lead nowhere are left out.
PDFObjects ValuesOf(const PdfObject* collection);
bool IsName(const PdfObject* value, const PoDoFo::PdfName& name);

} // namespace quilvane
