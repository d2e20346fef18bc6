#pragma once

#include "fmx/Calls.h"

namespace host {

/// While it lives, the calling thread's n-th call of the host from now on (counted from 1) fails with `failure`.
/// Calls that free an object never fail and are not counted.
class FailingCall {
public:
    FailingCall(int n, fmx::ErrorSlot failure);
    ~FailingCall();
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;

    bool happened() const { return countdown_ <= 0; }

    /// Counts one call on this thread and gives the error slot that it is to report.
    static fmx::ErrorSlot count_call();

private:
    int countdown_;
    fmx::ErrorSlot failure_;
};

} // namespace host
