#pragma once

#include "StandIn/LoadedPlugin.h"
#include "StandIn/Value.h"
#include "Support/Machine.h"

#include <gmock/gmock.h>

#include <string>
#include <string_view>

namespace quilvane::test {

using host::Container;
using testing::AllOf;
using testing::Not;

/// A container as importing a file makes it.
inline Container FileContainer(std::string name, std::string content)
{
    return {{"FNAM", std::move(name)}, {"FILE", std::move(content)}};
}

/// Texts, numbers, truth values and containers as the host would pass them.
template <typename T>
host::Value ToValue(const T& value)
{
    if constexpr (std::is_convertible_v<T, std::string_view>)
        return host::Value(host::Text(std::string_view(value)));
    else if constexpr (std::is_same_v<T, bool>)
        return host::Value(value, fmx::NativeType::kBoolean);
    else if constexpr (std::is_arithmetic_v<T>)
        return host::Value(static_cast<double>(value));
    else
        return host::Value(value);
}

host::Values Parameters(const auto&... values)
{
    return host::Values(std::vector<host::Value>{ToValue(values)...});
}

/// What a call gave. The accessors throw, and so fail the test, unless the call succeeded with a result of their type.
struct Outcome {
    fmx::errcode answer = 0;
    int error = 0; ///< What QV_GetLastError told after the call.
    host::Value result;

    bool has_result() const { return result.type != fmx::NativeType::kInvalid; }
    std::string text() const { return checked(fmx::NativeType::kText).text.utf8(); }
    double number() const { return checked(fmx::NativeType::kNumber).number.value; }
    Container container() const { return checked(fmx::NativeType::kContainer).container; }
    /// The bytes of one of the container's streams.
    std::string stream(std::string_view type) const;
    /// The types of the container's streams, in order.
    std::vector<std::string> stream_types() const;

private:
    const host::Value& checked(fmx::NativeType type) const;
};

void PrintTo(const Outcome& outcome, std::ostream* out);

MATCHER(Succeeds, "")
{
    return arg.answer == 0 && arg.error == 0;
}

MATCHER_P(FailsWith, error, "")
{
    return arg.answer == -1 && arg.error == error;
}

MATCHER(HasNoResult, "")
{
    return !arg.has_result();
}

MATCHER_P2(HoldsFile, name, content, "")
{
    return arg.stream("FNAM") == name && arg.stream("FILE") == content;
}

/// Calls a registered function as the host does. Throws for a number of parameters that the host would refuse.
Outcome Call(std::string_view name, const host::Values& parameters);

/// Loads and initialises the plug-in. What it keeps per thread can outlive a test; OnNewThread() gives a clean slate.
class PluginTest : public testing::Test {
protected:
    explicit PluginTest(host::HostDetails details = {}) { plugin.init(details); }

    static Outcome call(std::string_view name, const auto&... arguments)
    {
        return Call(name, Parameters(arguments...));
    }
    /// Has the stand-in host evaluate a calculation. The answer is that of the last function called.
    static Outcome evaluate(std::string_view calculation);

    ScratchFolder scratch;
    host::LoadedPlugin plugin;
};

/// The command that starts qv-host.
std::string HostProgram();

} // namespace quilvane::test
