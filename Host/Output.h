#pragma once

#include "StandIn/Registry.h"
#include "StandIn/Value.h"

#include <ostream>

namespace host {

/// Carriage returns become line ends, and a container becomes a list of its streams. No value prints nothing.
void PrintForPeople(std::ostream& out, const Value& value);

void PrintAsJSON(std::ostream& out, fmx::errcode answer, const Value& value);
void PrintAsJSON(std::ostream& out, const Function& function);

} // namespace host
