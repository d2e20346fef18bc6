#pragma once

#include "Bridge/QVFileMakerPlugin.h"

#include <span>

namespace quilvane {

/// Every external function, in the order of registration.
std::span<const QVFileMakerPlugin::Function> FunctionTable();

} // namespace quilvane
