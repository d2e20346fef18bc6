#pragma once

#include <cstdlib>
#include <memory>
#include <new>

namespace quilvane {

template <auto Release>
struct Releaser {
    void operator()(auto* handle) const noexcept { Release(handle); }
};

/// The owner of a C library's handle: `using XmlDocument = Owned<xmlDoc, xmlFreeDoc>;`
template <typename Handle, auto Release>
using Owned = std::unique_ptr<Handle, Releaser<Release>>;

/// Passes on the answer of a call that fails only for lack of memory.
template <typename T>
T* Allocated(T* made)
{
    if (!made)
        throw std::bad_alloc();
    return made;
}

/// Releases memory that came from malloc.
inline void qv_free(void* memory)
{
    std::free(memory);
}

} // namespace quilvane
