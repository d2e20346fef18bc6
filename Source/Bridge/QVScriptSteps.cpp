#include "Bridge/QVScriptSteps.h"

#include "Bridge/QVFileMakerPlugin.h"
#include "Bridge/QVHostHelpers.h"
#include "Core/QVText.h"

#include <boost/algorithm/string/replace.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace quilvane {

thread_local std::map<short, std::string> g_script_steps;

namespace {

constexpr std::uint32_t kCompatibleWithEveryHost = 0x7E;

struct Argument {
    std::string placeholder;
    std::string text;
};

std::string ArgumentText(const fmx::Data& value)
{
    using enum fmx::NativeType;
    const auto type = value.GetNativeType();
    const bool numeric = type == kNumber || type == kDate || type == kTime || type == kTimestamp || type == kBoolean;
    return numeric ? std::to_string(DataAsLong(value)) : DataAsUTF8String(value);
}

/// The text as it stands between quotes, where the host reads a pilcrow as a carriage return unless it is escaped.
std::string Quoted(std::string_view text)
{
    return boost::replace_all_copy(BackslashEscaped(text), "¶", "\\¶");
}

/// The length of the comment that a calculation begins with, or 0.
std::size_t CommentLength(std::string_view calculation)
{
    const auto up_to = [&](std::size_t end) { return std::min(end, calculation.size()); };
    if (calculation.starts_with("//"))
        return up_to(calculation.find_first_of("\r\n"));
    if (calculation.starts_with("/*"))
        return up_to(up_to(calculation.find("*/", 2)) + 2);
    return 0;
}

std::string Substituted(std::string_view calculation, const std::vector<Argument>& arguments)
{
    std::string output;
    bool quoted = false;
    bool after_backslash = false;
    for (std::size_t length = 0; !calculation.empty(); calculation.remove_prefix(length)) {
        const auto argument = std::ranges::find_if(
            arguments, [&](const Argument& candidate) { return calculation.starts_with(candidate.placeholder); });
        if (argument != arguments.end()) {
            // A lone backslash, as in "C:\###0###", must not pair up with the first character that is inserted.
            if (std::exchange(after_backslash, false))
                output += '\\';
            output += quoted ? Quoted(argument->text) : argument->text;
            length = argument->placeholder.size();
            continue;
        }

        if (calculation.front() == '"' && !after_backslash)
            quoted = !quoted;
        after_backslash = quoted && calculation.front() == '\\' && !after_backslash;
        // A comment is copied whole: a quote in it opens no text, and a parameter in it could end it.
        length = quoted ? 1 : std::max<std::size_t>(CommentLength(calculation), 1);
        output += calculation.substr(0, length);
    }
    return output;
}

} // namespace

void InstallScriptStep(short id, const fmx::Text& name, const fmx::Text& definition, const fmx::Text& description,
                       std::string calculation, fmx::ExternalFunction callback)
{
    CheckHostAnswer(fmx::ExprEnv::RegisterScriptStep(g_qv_plugin->id(), id, name, definition, description,
                                                     kCompatibleWithEveryHost, callback));
    g_script_steps[id] = std::move(calculation);
}

void RemoveScriptStep(short id)
{
    CheckHostAnswer(fmx::ExprEnv::UnRegisterScriptStep(g_qv_plugin->id(), id));
    g_script_steps.erase(id);
}

std::string ScriptStepCalculation(short id, const fmx::DataVect& parameters)
{
    std::vector<Argument> arguments;
    for (std::uint32_t index = 0; index < parameters.Size(); ++index)
        arguments.push_back({"###" + std::to_string(index) + "###", ArgumentText(parameters.At(index))});
    return Substituted(g_script_steps[id], arguments);
}

} // namespace quilvane
