#pragma once

#include <podofo/podofo.h>

#include <string_view>

namespace quilvane {

/// PoDoFo believes the length that a stream states, and so silently cuts it short or lets it run on into other objects.
/// This measures such streams by their closing keyword, as viewers do; reading one that has none throws PdfError.
/// Belongs right after loading. `device` is the one that the document reads `file` through.
void MendStreamLengths(PoDoFo::PdfMemDocument& document, const PoDoFo::PdfRefCountedInputDevice& device,
                       std::string_view file);

} // namespace quilvane
