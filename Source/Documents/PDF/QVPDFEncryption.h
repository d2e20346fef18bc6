#pragma once

// What PoDoFo gets wrong about encrypted documents.

#include <podofo/podofo.h>

namespace quilvane {

/// Before loading: throws PdfError for an encryption dictionary whose keys PoDoFo would crash on, which is any outside
/// the ranges of the standard security handler, or whose trailer has an empty /ID.
void CheckEncryption(const PoDoFo::PdfDictionary& encryption, const PoDoFo::PdfDictionary& trailer);

/// After loading: decrypts now what PoDoFo would put off, and removes the cipher's padding from the strings, where it
/// would spoil titles, addresses and palettes. An object whose padding is wrong is damaged, and treated as PoDoFo
/// treats one that it cannot decrypt.
void DecryptAll(PoDoFo::PdfMemDocument& document);

} // namespace quilvane
