#pragma once

// What the harnesses of PDF documents share: loading outside bytes as the plug-in does, and a document written out and
// read back in, which is what the host gets.

#include "Core/QVError.h"
#include "Core/QVFile.h"
#include "Crypto/QVOpenSSL.h"
#include "Documents/PDF/QVPDF.h"
#include "Documents/PDF/QVPDFPages.h"
#include "FuzzInput.h"

#include <sys/mman.h>

#include <optional>
#include <string_view>

namespace quilvane::fuzz {

/// Encrypted documents need the plug-in's ciphers, which it sets up when the host starts it.
inline const bool kCiphersReady = (InitialiseOpenSSL(), true);

/// The document, or null when the plug-in would report an error.
inline PDFDocument Loaded(std::string_view bytes)
{
    PDFDocument document;
    Attempt<PdfError>([&] { document = LoadPDF(Bytes(bytes.begin(), bytes.end())); });
    return document;
}

/// The pages, or nothing when the plug-in would report an error. PoDoFo reads objects as they are needed, and one that
/// it failed to read once may pass the next time; so each step of a harness, as each call of the plug-in, loads anew.
inline std::optional<std::size_t> PageCount(std::string_view bytes)
{
    std::optional<std::size_t> count;
    Attempt<PdfError>([&] { count = CountPages(*LoadPDF(Bytes(bytes.begin(), bytes.end()))); });
    return count;
}

/// Checks that the document, once written, reads back with `pages` pages. Writing it may fail, since it reads objects
/// that nothing has needed so far; reading what was written may not. The count that the written page tree states is
/// checked too for a `rebuilt` tree; a document that is only written again keeps the count that it had.
inline void ExpectWrittenWith(PoDoFo::PdfMemDocument& document, std::size_t pages, bool rebuilt)
{
    QVFile file(memfd_create("pdf", MFD_CLOEXEC));
    if (Attempt<PdfError>([&] { WritePDF(document, file); }) != kNoError)
        return;
    Bytes written(file.status().st_size);
    Expect(file.read_at(0, written).size() == written.size());
    const std::string_view bytes(written.data(), written.size());
    Expect(PageCount(bytes) == pages);
    if (rebuilt)
        Expect(static_cast<std::size_t>(Loaded(bytes)->GetPageCount()) == pages);
}

} // namespace quilvane::fuzz
