#pragma once

// What a thread can keep between calls: numbered arrays, named variables and named stacks.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kVariableSetID = 470;
inline constexpr short kVariableGetID = 471;
inline constexpr short kStackPushID = 472;
inline constexpr short kStackPopID = 473;
inline constexpr short kStackCountID = 474;
inline constexpr short kStackDeleteID = 475;

ExternalFunction QV_ArraySetFromValueList;
ExternalFunction QV_ArrayGetSize;
ExternalFunction QV_ArrayGetValue;
ExternalFunction QV_ArrayDelete;
ExternalFunction QV_ArrayFind;
ExternalFunction QV_ArrayChangeValue;
ExternalFunction QV_Variable;
ExternalFunction QV_Stack;

} // namespace quilvane
