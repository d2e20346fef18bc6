#pragma once

#include <fmx/Calls.h>

#include <type_traits>

namespace quilvane {

/// Declares an external function: `ExternalFunction QV_Version;`. The host calls it with the ID that it was registered
/// under, the calculation's environment, the parameters and the result to fill.
using ExternalFunction = std::remove_pointer_t<fmx::ExternalFunction>;

} // namespace quilvane
