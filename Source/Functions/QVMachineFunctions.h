#pragma once

// The machine's shell, clock and name, and the calling thread's pause and text encoding.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kTimeCurrentMillisecondsID = 220;
inline constexpr short kTimeUTCMillisecondsID = 221;
inline constexpr short kTimeZoneOffsetID = 222;

ExternalFunction QV_ExecuteSystemCommand;
ExternalFunction QV_TimeFunctions;
ExternalFunction QV_Pause;
ExternalFunction QV_GetMachineName;
ExternalFunction QV_SetTextEncoding;

} // namespace quilvane
