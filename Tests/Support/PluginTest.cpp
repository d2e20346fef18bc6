#include "Support/PluginTest.h"

#include "StandIn/Evaluator.h"
#include "StandIn/Registry.h"

namespace quilvane::test {

namespace {

Outcome Invoke(std::string_view name, const host::Values& parameters)
{
    const auto function = host::FindFunction(name);
    const auto count = std::ssize(parameters.items);
    // A wrong name or count is a mistake in the test, not an outcome of the plug-in, so it throws.
    if (!function || count < function->minimum || count > function->maximum)
        throw std::logic_error("the host would not make this call of " + std::string(name));
    Outcome outcome;
    outcome.answer =
        function->body(function->id, host::Environment(&host::CurrentSession()), parameters, outcome.result);
    return outcome;
}

Outcome WithLastError(Outcome outcome)
{
    // Uses Invoke because Call would come back here and recurse without end.
    outcome.error = static_cast<int>(Invoke("QV_GetLastError", Parameters()).result.number.value);
    return outcome;
}

} // namespace

const host::Value& Outcome::checked(fmx::NativeType type) const
{
    // The message prints the whole outcome, so a failed test shows the answer and error that came
    // instead.
    if (answer != 0 || result.type != type)
        throw std::runtime_error("unexpected outcome: " + testing::PrintToString(*this));
    return result;
}

std::string Outcome::stream(std::string_view type) const
{
    const auto* const bytes = checked(fmx::NativeType::kContainer).container.find(type);
    if (!bytes)
        throw std::runtime_error("the container has no stream " + std::string(type));
    return *bytes;
}

std::vector<std::string> Outcome::stream_types() const
{
    std::vector<std::string> types;
    for (const auto& stream : checked(fmx::NativeType::kContainer).container.streams)
        types.push_back(stream.type);
    return types;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Outcome's namespace.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    // Indexed by the numeric value of the type, so the order must match fmx::NativeType, from 0 to
    // 7.
    constexpr const char* kTypes[] = {"no result", "text",      "number",    "date",
                                      "time",      "timestamp", "container", "boolean"};
    *out << "answer " << outcome.answer << ", error " << outcome.error << ", "
         << kTypes[static_cast<int>(outcome.result.type)] << ' '
         << testing::PrintToString(outcome.result.text.utf8().substr(0, 500));
}

Outcome Call(std::string_view name, const host::Values& parameters)
{
    return WithLastError(Invoke(name, parameters));
}

Outcome PluginTest::evaluate(std::string_view calculation)
{
    Outcome outcome;
    auto session = host::CurrentSession();
    // Each answer overwrites the one before, so the last call counts, and 0 stays if no function
    // is called. The callback is set on a copy of the session, so the later question for the last
    // error does not pass through it.
    session.on_answer = [&](const host::Answer& answer) { outcome.answer = answer.code; };
    outcome.result = host::Evaluate(calculation, session);
    return WithLastError(outcome);
}

std::string HostProgram()
{
    // Expects qv-host in the plug-in's own folder, and quotes the path because callers append
    // arguments for the shell.
    return ShellQuoted(host::LoadedPlugin::file().replace_filename("qv-host").native());
}

} // namespace quilvane::test
