#include "Documents/XML/QVXMLRecursion.h"

#include "Core/QVPlatform.h"

#include <algorithm>

namespace quilvane {

namespace {

// Templates and expressions call each other and are counted apart, so each of these is over twice what a level takes.
constexpr std::size_t kStackPerTemplate = 2048;
constexpr std::size_t kStackPerExpression = 1024;

int LevelsThatFit(int most, std::size_t stack_per_level)
{
    return static_cast<int>(std::min<std::size_t>(most, SpareStack() / stack_per_level));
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
