#pragma once

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_RegularExpression;

} // namespace quilvane
