#include "Plugin/QVPluginStrings.h"

#include "Core/QVVersion.h"
#include "Plugin/QVFunctionTable.h"

#include <algorithm>
#include <string>

namespace quilvane {

namespace {

enum StringID : unsigned long {
    kOptions = 1,
    kName = 128,
    kDescription = 129,
    kOptionsForHost = 131,
    kHelpAddress = 132,
};

/// Every string is ASCII. A function's string is its prototype.
std::string Sub_LoadString(unsigned long id)
{
    switch (id) {
    case kOptions:
    case kOptionsForHost:
        return "TdQV1nnYYnn";
    case kName:
        return "Quilvane";
    case kDescription:
        return "Version: " + std::string(kVersion) +
               "\n\nThis plug-in provides additional functionality for Quilvane from Tandry.";
    case kHelpAddress:
        return QUILVANE_HELP_ADDRESS;
    default:
        const auto functions = FunctionTable();
        const auto function = std::ranges::find(functions, static_cast<long>(id), &QVFileMakerPlugin::Function::id);
        return function == functions.end() ? "" : std::string(function->prototype);
    }
}

} // namespace

void Do_GetString(unsigned long id, std::uint64_t capacity, char16_t* buffer)
{
    if (buffer && capacity >= 2)
        *std::ranges::copy(Sub_LoadString(id).substr(0, capacity - 1), buffer).out = u'\0';
}

} // namespace quilvane
