#pragma once

// The libraries stop runaway recursion at fixed depths, which assume a stack of several megabytes. On a host's thread
// with less, these bring the limits down to what is left of it.

#include <libxml/xpath.h>
#include <libxslt/xsltInternals.h>

namespace quilvane {

void FitRecursionToStack(xmlXPathContext& context);
void FitRecursionToStack(xsltTransformContext& context);

} // namespace quilvane
