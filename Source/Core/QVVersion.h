#pragma once

#include <string_view>

namespace quilvane {

inline constexpr std::string_view kVersion = "4.1.4";
inline constexpr std::string_view kAutoUpdateVersion = "04010404";

} // namespace quilvane
