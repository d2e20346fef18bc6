/*
 * Declares the one entry point that reports debugging details.
 */
#pragma once

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_DebugInformation;

} // namespace quilvane
