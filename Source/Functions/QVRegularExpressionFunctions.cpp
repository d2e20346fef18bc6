#include "Functions/QVRegularExpressionFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVRegularExpression.h"

namespace quilvane {

fmx::errcode QV_RegularExpression(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto expression = ParameterAsUTF8String(parameters, 1);
        const auto options = ParameterAsUTF8String(parameters, 2);
        const auto replacement =
            parameters.Size() == 4 ? std::optional(ParameterAsUTF8String(parameters, 3)) : std::nullopt;
        const auto outcome = regular_expression(ParameterAsUTF8String(parameters, 0), expression, options, replacement);
        SetResult(outcome, result);
    });
}

} // namespace quilvane
