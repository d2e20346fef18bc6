#pragma once

// What a calculation can ask the plug-in about itself.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kGetLastErrorID = 153;
inline constexpr short kGetLastDDLErrorID = 155;

ExternalFunction QV_Version;
ExternalFunction QV_VersionAutoUpdate;
ExternalFunction QV_GetLastError;
/// The last three digits of a constant's ID are its value.
ExternalFunction QV_NumericConstants;
/// Answers for everything that needs a desktop.
ExternalFunction QV_NotImplemented;

} // namespace quilvane
