#pragma once

// What PoDoFo gets wrong about encrypted documents.

#include <podofo/podofo.h>

namespace quilvane {

/// Before loading: throws PdfError for the kinds of damage to its keys that PoDoFo would crash on.
void CheckEncryption(const PoDoFo::PdfRefCountedInputDevice& device);

/// After loading: decrypts now what PoDoFo would put off, and removes the cipher's padding from the strings, where it
/// would spoil titles, addresses and palettes.
void DecryptAll(PoDoFo::PdfMemDocument& document);

} // namespace quilvane
