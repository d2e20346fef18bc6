/*
 * Keeps one armed FailingCall per thread, which count_call finds and counts down without being
 * handed it.
 */
#include "StandIn/Faults.h"

namespace host {

namespace {

thread_local FailingCall* g_armed = nullptr;

}

FailingCall::FailingCall(int n, fmx::ErrorSlot failure) : countdown_(n), failure_(failure)
{
    g_armed = this;
}

FailingCall::~FailingCall()
{
    g_armed = nullptr;
}

fmx::ErrorSlot FailingCall::count_call()
{
    // With n = 2 the countdown goes 1, 0, -1, so just the second call fails.
    return g_armed && --g_armed->countdown_ == 0 ? g_armed->failure_ : fmx::ErrorSlot::kNone;
}

} // namespace host
