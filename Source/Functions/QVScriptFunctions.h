#pragma once

// Script steps that a database defines, and the variables that a calculation uses.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_ScriptStepInstall;
ExternalFunction QV_ScriptStepRemove;
/// Also the host's callback for every installed step: it performs the step whose ID it is called with.
ExternalFunction QV_ScriptStepPerform;
ExternalFunction QV_ExtractScriptVariables;

} // namespace quilvane
