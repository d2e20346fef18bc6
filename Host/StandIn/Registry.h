#pragma once

// What the plug-in has registered with the host. Safe on any thread.

#include "fmx/Calls.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr fmx::errcode kRefused = 9;
inline constexpr fmx::errcode kNotRegistered = 401;

struct Function {
    std::string plugin;
    short id;
    std::string name;
    std::string prototype;
    std::optional<std::string> description;
    short minimum;
    short maximum;
    std::uint32_t flags;
    fmx::ExternalFunction body;
};

struct ScriptStep {
    std::string plugin;
    short id;
    std::string name;
    std::string definition;
    std::string description;
    std::uint32_t flags;
    fmx::ExternalFunction body;
};

/// Refuses an ID that is taken.
fmx::errcode Register(Function function);
/// Replaces a step of the same ID.
fmx::errcode Register(ScriptStep step);
fmx::errcode UnregisterFunction(std::string_view plugin, short id);
fmx::errcode UnregisterScriptStep(std::string_view plugin, short id);

/// In the order of registration.
std::vector<Function> Functions();
std::optional<Function> FindFunction(std::string_view name);
std::optional<ScriptStep> FindScriptStep(short id);

/// Makes the next registration of a function or script step with this ID answer kRefused.
void RefuseRegistration(short id);
/// The function IDs that the plug-in has asked to unregister, in order.
std::vector<short> Unregistrations();
/// Forgets everything, as the host does when it unloads a plug-in.
void ClearRegistry();

} // namespace host
