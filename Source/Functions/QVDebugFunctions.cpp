/*
 * Reports debugging details as the function's result, including the two last-error values as they
 * stood before this call began.
 */
#include "Functions/QVDebugFunctions.h"

#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Network/QVDebugInformation.h"

namespace quilvane {

fmx::errcode QV_DebugInformation(short, const fmx::ExprEnv& environment, const fmx::DataVect&, fmx::Data& result)
{
    // Guarded() clears these.
    const auto last_error = g_last_error;
    // Both copies must be taken outside the lambda, because its body runs after the clearing.
    const auto last_ddl_error = g_last_ddl_error;
    return Guarded([&] { SetResult(debug_information(environment, last_error, last_ddl_error), result); });
}

} // namespace quilvane
