#pragma once

#include "StandIn/Session.h"

#include <stdexcept>
#include <string_view>

namespace host {

/// What FM_ExprEnv_Evaluate answers for a CalculationError.
inline constexpr fmx::errcode kBadCalculation = 1200;

struct CalculationError : std::runtime_error {
    CalculationError(const std::string& reason, std::size_t at) : runtime_error(reason), position(at) {}

    std::size_t position; ///< In characters, counted from 1.
};

/// Evaluates a calculation in the small language that `qv-host --help` describes. Nothing is called unless all of it
/// parses. A plug-in function that fails does not end the calculation: its value is whatever result it left.
Value Evaluate(std::string_view calculation, Session& session);

/// Also understands `$name = calculation`, which keeps the value in the session and gives none.
Value EvaluateOrAssign(std::string_view line, Session& session);

} // namespace host
