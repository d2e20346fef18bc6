#pragma once

#include "Core/QVValueList.h"

#include <string>
#include <string_view>

namespace quilvane {

/// The names in a calculation that begin with one of `prefixes`, of which only $ and @ count. Quoted texts and comments
/// are passed over. Throws std::out_of_range for a calculation that ends in a dangling slash.
QVValueList<std::wstring> ScriptVariablesIn(std::wstring_view calculation, std::wstring_view prefixes);

} // namespace quilvane
