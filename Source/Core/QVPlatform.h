#pragma once

// What the plug-in needs of the machine. It has no desktop.

#include "Core/QVBytes.h"

#include <csignal>
#include <string>

namespace quilvane {

/// Linux needs no set-up.
inline void InitialiseForPlatform() {}

std::wstring get_machine_name();

/// These show nothing and answer kNotImplementedError.
short DisplayProgressDialog(const std::wstring& title, const std::wstring& text, long maximum, bool allowAbort);
short UpdateProgressDialog(long value, const std::wstring& text);

/// From the kernel's cryptographic generator.
Bytes RandomBytes(std::size_t count);

/// The bytes that a recursion may take of the calling thread's stack. The host chooses the size of its threads' stacks.
std::size_t SpareStack();
/// Throws std::bad_alloc unless that many bytes are spare.
void RequireStack(std::size_t bytes);

/// While it lives, a write of this thread to a closed pipe or socket fails with EPIPE instead of killing the host.
/// The host's signal handlers and its other threads are not touched.
class BrokenPipeShield {
public:
    BrokenPipeShield();
    ~BrokenPipeShield();
    BrokenPipeShield(const BrokenPipeShield&) = delete;
    BrokenPipeShield& operator=(const BrokenPipeShield&) = delete;

private:
    sigset_t sigpipe_;
    bool was_blocked_;
};

} // namespace quilvane
