#pragma once

// Script steps that a database defines by a calculation.

#include <fmx/Wrappers.h>

#include <map>
#include <string>

namespace quilvane {

/// The calculations of the steps that the calling thread has installed, by step ID. The host's registration of a step
/// holds for every thread.
extern thread_local std::map<short, std::string> g_script_steps;

// A refusal of the host throws its code and changes nothing.

/// The host will call `callback`, with the step's ID, whenever a script reaches the step.
void InstallScriptStep(short id, const fmx::Text& name, const fmx::Text& definition, const fmx::Text& description,
                       std::string calculation, fmx::ExternalFunction callback);
void RemoveScriptStep(short id);

/// The step's calculation with the parameters in place of ###0###, ###1### and so on. A parameter whose placeholder is
/// in a quoted text cannot end that text.
std::string ScriptStepCalculation(short id, const fmx::DataVect& parameters);

} // namespace quilvane
