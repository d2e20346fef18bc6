#include "Functions/QVPluginFunctions.h"

#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVVersion.h"

namespace quilvane {

fmx::errcode QV_Version(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return TextConstantFunction(kVersion, result);
}

fmx::errcode QV_VersionAutoUpdate(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return TextConstantFunction(kAutoUpdateVersion, result);
}

fmx::errcode QV_GetLastError(short id, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return Attempt([&] { SetResult(id == kGetLastDDLErrorID ? g_last_ddl_error : g_last_error, result); });
}

fmx::errcode QV_NumericConstants(short id, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return Guarded([&] { SetResult(id % 1000, result); });
}

fmx::errcode QV_NotImplemented(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data&)
{
    // Without NoError(): the error of an earlier call stays the one that is reported.
    return MapError(kNotImplementedError);
}

} // namespace quilvane
