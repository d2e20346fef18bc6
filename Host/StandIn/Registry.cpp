/*
 * Keeps the registered functions and script steps in one process-wide registry behind one mutex.
 * The public calls take the lock and then search or erase through Find and Remove, which take none
 * themselves and so must be called with it held. Lookups and lists hand out copies, which stay
 * valid when a later call changes the registry.
 */
#include "StandIn/Registry.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace host {

namespace {

struct Registry {
    std::vector<Function> functions;
    std::vector<ScriptStep> steps;
    std::set<short> refusals;
    std::vector<short> unregistrations;
};

std::mutex g_mutex;
Registry g_registry;

// Matches plug-in and ID together, so one plug-in cannot remove what another has registered.
fmx::errcode Remove(auto& entries, std::string_view plugin, short id)
{
    const auto matches = [&](const auto& entry) { return entry.plugin == plugin && entry.id == id; };
    return std::erase_if(entries, matches) ? fmx::errcode{0} : kNotRegistered;
}

template <typename Entry>
std::optional<Entry> Find(const std::vector<Entry>& entries, const auto& key, auto member)
{
    const auto entry = std::ranges::find(entries, key, member);
    return entry == entries.end() ? std::nullopt : std::optional(*entry);
}

} // namespace

fmx::errcode Register(Function function)
{
    const std::lock_guard lock(g_mutex);
    // Erasing uses the refusal up, so the next attempt with this ID goes through. Functions and
    // steps share the set: whichever registers first meets the refusal.
    if (g_registry.refusals.erase(function.id) || Find(g_registry.functions, function.id, &Function::id))
        return kRefused;
    g_registry.functions.push_back(std::move(function));
    return 0;
}

fmx::errcode Register(ScriptStep step)
{
    const std::lock_guard lock(g_mutex);
    if (g_registry.refusals.erase(step.id))
        return kRefused;
    // The answer is ignored, since kNotRegistered here only means that there was no step to
    // replace.
    Remove(g_registry.steps, step.plugin, step.id);
    g_registry.steps.push_back(std::move(step));
    return 0;
}

fmx::errcode UnregisterFunction(std::string_view plugin, short id)
{
    const std::lock_guard lock(g_mutex);
    // Noted before the removal, so that a request answered with kNotRegistered is listed too.
    g_registry.unregistrations.push_back(id);
    return Remove(g_registry.functions, plugin, id);
}

fmx::errcode UnregisterScriptStep(std::string_view plugin, short id)
{
    const std::lock_guard lock(g_mutex);
    return Remove(g_registry.steps, plugin, id);
}

std::vector<Function> Functions()
{
    const std::lock_guard lock(g_mutex);
    return g_registry.functions;
}

std::optional<Function> FindFunction(std::string_view name)
{
    const std::lock_guard lock(g_mutex);
    return Find(g_registry.functions, name, &Function::name);
}

std::optional<ScriptStep> FindScriptStep(short id)
{
    const std::lock_guard lock(g_mutex);
    return Find(g_registry.steps, id, &ScriptStep::id);
}

void RefuseRegistration(short id)
{
    const std::lock_guard lock(g_mutex);
    g_registry.refusals.insert(id);
}

std::vector<short> Unregistrations()
{
    const std::lock_guard lock(g_mutex);
    return g_registry.unregistrations;
}

void ClearRegistry()
{
    const std::lock_guard lock(g_mutex);
    // Pending refusals and the list of unregistrations go as well.
    g_registry = {};
}

} // namespace host
