#pragma once

// What PoDoFo gets wrong about encrypted documents.

#include <podofo/podofo.h>

namespace quilvane {

/// Before loading: throws PdfError for the kinds of damage to its keys that PoDoFo would crash on.
void CheckEncryption(const PoDoFo::PdfRefCountedInputDevice& device);

/// After loading: removes the cipher's padding from the strings, where it would spoil titles, addresses and palettes.
void MendDecryptedStrings(PoDoFo::PdfMemDocument& document);

} // namespace quilvane
