#include "StandIn/Evaluator.h"
#include "StandIn/Faults.h"
#include "Whole/Workplace.h"

namespace quilvane::test {
namespace {

/// Runs the example up to the function in which the host's n-th call fails. False when it makes fewer calls.
bool FailInTurn(const Example& example, host::Session session, int n)
{
    struct Reached {};
    const bool out_of_memory = n % 2 == 0;
    const host::FailingCall failure(n, out_of_memory ? fmx::ErrorSlot::kOutOfMemory : fmx::ErrorSlot::kFailure);
    session.on_answer = [&](const host::Answer& answer) {
        if (!failure.happened())
            return;
        // A function that only reports answers the code itself; the others answer -1 and record it.
        const int recorded = static_cast<int>(Call("QV_GetLastError", Parameters()).number());
        const int code = answer.code == -1 && recorded != 0 ? recorded : answer.code;
        EXPECT_EQ(code, out_of_memory ? 7 : -1) << answer.name << ", call " << n << " of " << example.name;
        throw Reached();
    };
    try {
        for (const auto& calculation : example.calculations)
            host::EvaluateOrAssign(calculation, session);
    } catch (const Reached&) {
    }
    return failure.happened();
}

using HostFailures = PluginTest;

TEST_F(HostFailures, EachEndsInAnErrorCodeAndLeavesNothingBehind)
{
    const Workplace workplace;
    for (const auto& example : Examples()) {
        OnNewThread([&] { workplace.expect_right(example, 0); });
        const auto before = workplace.leftovers();
        bool failed = true;
        for (int n = 1; failed; ++n) {
            OnNewThread([&] { failed = FailInTurn(example, workplace.session(0), n); });
            ASSERT_EQ(workplace.leftovers(), before) << "call " << n << " of " << example.name;
            std::filesystem::remove_all("t0");
        }
    }
}

} // namespace
} // namespace quilvane::test
