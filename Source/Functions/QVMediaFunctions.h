#pragma once

// Pictures and PDF documents.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kJPEGRecompressID = 271;

/// Takes a scale under kJPEGRecompressID, and a width and a height under any other.
ExternalFunction QV_JPEGRecompress;
ExternalFunction QV_ConvertContainer;

ExternalFunction QV_PDFAppend;
ExternalFunction QV_PDFPageCount;
ExternalFunction QV_PDFGetPages;

} // namespace quilvane
