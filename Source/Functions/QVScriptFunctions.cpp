#include "Functions/QVScriptFunctions.h"

#include "Bridge/QVHostHelpers.h"
#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Bridge/QVScriptSteps.h"
#include "Core/QVError.h"
#include "Core/QVScriptVariables.h"

namespace quilvane {

fmx::errcode QV_ScriptStepInstall(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] {
        const auto id = static_cast<short>(ParameterAsLong(parameters, 2));
        InstallScriptStep(id, parameters.AtAsText(0), parameters.AtAsText(1), parameters.AtAsText(3),
                          ParameterAsUTF8String(parameters, 4), QV_ScriptStepPerform);
    });
}

fmx::errcode QV_ScriptStepRemove(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] { RemoveScriptStep(static_cast<short>(ParameterAsLong(parameters, 0))); });
}

fmx::errcode QV_ScriptStepPerform(short id, const fmx::ExprEnv& environment, const fmx::DataVect& parameters,
                                  fmx::Data& result)
{
    return Guarded([&] { return environment.Evaluate(*MakeText(ScriptStepCalculation(id, parameters)), result); });
}

fmx::errcode QV_ExtractScriptVariables(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto prefixes = ParameterAsWideString(parameters, 1, L"$");
        SetResult(ScriptVariablesIn(ParameterAsWideString(parameters, 0), prefixes).unique(), result);
    });
}

} // namespace quilvane
