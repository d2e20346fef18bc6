#pragma once

#include <podofo/podofo.h>

#include <limits>

namespace quilvane {

inline constexpr std::size_t kAllPages = std::numeric_limits<std::size_t>::max();

std::size_t CountPages(const PoDoFo::PdfMemDocument& document);

/// Adds up to `count` pages of `source`, from the index `first` on, and the bookmarks, layers and form that go
/// with them. To begin after the last page is an error.
void AppendPages(PoDoFo::PdfMemDocument& target, const PoDoFo::PdfMemDocument& source, std::size_t first = 0,
                 std::size_t count = kAllPages);

} // namespace quilvane
