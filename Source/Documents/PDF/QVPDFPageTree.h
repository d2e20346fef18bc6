#pragma once

#include "Documents/PDF/QVPDFObjects.h"

#include <array>

namespace quilvane {

/// What a page without its own takes from the nodes above it.
inline constexpr std::array kInheritedKeys = {"Resources", "MediaBox", "CropBox", "Rotate"};

struct QVPDFPage {
    const PdfObject* object;
    /// The values of kInheritedKeys that hold for the page, or null.
    std::array<const PdfObject*, kInheritedKeys.size()> attributes;
};

/// The pages that a document really has, whatever counts it states.
struct QVPDFPageTree {
    /// Throws PdfError for a tree that has a loop or lacks a page.
    explicit QVPDFPageTree(const PoDoFo::PdfMemDocument& document);

    std::vector<QVPDFPage> pages;
    PDFObjects nodes;
};

/// Puts pages, which are objects of the document, after its last one. They inherit nothing there.
void AddToPageTree(PoDoFo::PdfMemDocument& document, const std::vector<PdfObject*>& pages);

} // namespace quilvane
