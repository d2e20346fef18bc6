#pragma once

// Lists of numbers as vectors. The longer of two is cut to the length of the shorter.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_VectorDotProduct;
ExternalFunction QV_Vector_EuclideanDistance;

} // namespace quilvane
