#pragma once

// Lists of values, one to a line.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_ValuesUnique;
ExternalFunction QV_ValuesFilterOut;
ExternalFunction QV_ValuesContainsDuplicates;
ExternalFunction QV_ValuesSort;
ExternalFunction QV_ValuesTimesDuplicated;
ExternalFunction QV_ValuesTrim;

} // namespace quilvane
