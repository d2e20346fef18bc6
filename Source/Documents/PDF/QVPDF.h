#pragma once

// Loading, joining and saving PDF documents. PoDoFo reads and writes the objects; its own code for page trees, outlines
// and appending trusts the file too much, and is not used. Failures of the document are thrown as PdfError.

#include "Core/QVError.h"
#include "Core/QVFile.h"

#include <fmx/Wrappers.h>
#include <podofo/podofo.h>

#include <memory>

namespace quilvane {

using PoDoFo::PdfError;
using PDFDocument = std::unique_ptr<PoDoFo::PdfMemDocument>;

template <>
inline int ErrorCodeOf(const PdfError& exception)
{
    return exception.GetError();
}

/// A document without pages.
PDFDocument NewPDF();
PDFDocument LoadPDF(const Path& path);
PDFDocument LoadPDF(Bytes bytes);
/// The document in a container, or else the one at the path that the parameter's text is.
PDFDocument ParameterAsPDF(const fmx::DataVect& parameters, unsigned index);

/// Writes it without encryption.
void WritePDF(PoDoFo::PdfMemDocument& document, QVFile& file);

} // namespace quilvane
