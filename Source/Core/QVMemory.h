#pragma once

#include <cstddef>

namespace quilvane {

/// Asks for huge pages behind a large block that is about to be filled. On a virtual machine, faulting it in by small
/// pages can take several times as long as the work that fills it.
void PreferHugePages(void* block, std::size_t size);

/// reserve() for a string or vector that may be large.
void ReserveLarge(auto& container, std::size_t count)
{
    container.reserve(count);
    PreferHugePages(container.data(), container.capacity() * sizeof *container.data());
}

} // namespace quilvane
