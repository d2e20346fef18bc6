#include "Documents/XML/QVXMLRecursion.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace quilvane {

namespace {

// Templates and expressions call each other and are counted apart, so each of these is over twice what a level takes.
constexpr std::uintptr_t kStackPerTemplate = 2048;
constexpr std::uintptr_t kStackPerExpression = 1024;

/// 0 when it cannot be told.
std::uintptr_t LowestStackAddress()
{
    void* address = nullptr;
    if (pthread_attr_t attributes; pthread_getattr_np(pthread_self(), &attributes) == 0) {
        std::size_t size;
        pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
    }
    return reinterpret_cast<std::uintptr_t>(address);
}

int LevelsThatFit(int most, std::uintptr_t stack_per_level)
{
    thread_local const auto lowest = LowestStackAddress();
    const auto left = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) - lowest;
    return static_cast<int>(std::min<std::uintptr_t>(most, left / stack_per_level));
}

} // namespace

void FitRecursionToStack(xmlXPathContext& context)
{
    // This limit cannot be set, but the count towards it can be given a head start.
    constexpr int kLibraryLimit = 5000;
    context.depth = kLibraryLimit - LevelsThatFit(kLibraryLimit, kStackPerExpression);
}

void FitRecursionToStack(xsltTransformContext& context)
{
    context.maxTemplateDepth = LevelsThatFit(context.maxTemplateDepth, kStackPerTemplate);
    FitRecursionToStack(*context.xpathCtxt);
}

} // namespace quilvane
