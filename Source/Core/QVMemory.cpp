#include "Core/QVMemory.h"

#include <sys/mman.h>

#include <memory>

namespace quilvane {

void PreferHugePages(void* block, std::size_t size)
{
    constexpr std::size_t kHugePage = 2 << 20;
    if (std::align(kHugePage, kHugePage, block, size))
        madvise(block, size - size % kHugePage, MADV_HUGEPAGE);
}

} // namespace quilvane
