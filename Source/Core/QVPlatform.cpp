#include "Core/QVPlatform.h"

#include "Core/QVError.h"

#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quilvane {

std::wstring get_machine_name()
{
    char name[HOST_NAME_MAX + 1] = {};
    wchar_t wide[std::size(name)] = {};
    if (gethostname(name, std::size(name)) != 0 || std::mbstowcs(wide, name, std::size(wide)) == std::size_t(-1))
        ThrowSystemError();
    return wide;
}

short DisplayProgressDialog(const std::wstring&, const std::wstring&, long, bool)
{
    return kNotImplementedError;
}

short UpdateProgressDialog(long, const std::wstring&)
{
    return kNotImplementedError;
}

Bytes RandomBytes(std::size_t count)
{
    Bytes bytes(count);
    for (std::span rest(bytes); !rest.empty();) {
        const auto received = TEMP_FAILURE_RETRY(getrandom(rest.data(), rest.size(), 0));
        if (received < 0)
            ThrowSystemError();
        rest = rest.subspan(received);
    }
    return bytes;
}

std::size_t SpareStack()
{
    // Asking is slow on the main thread, and the answer never changes.
    thread_local const auto stack_end = [] {
        void* lowest = nullptr;
        std::size_t size = 0;
        if (pthread_attr_t attributes; pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstack(&attributes, &lowest, &size);
            pthread_attr_destroy(&attributes);
        }
        return reinterpret_cast<std::uintptr_t>(lowest);
    }();

    constexpr std::size_t kForOrdinaryCalls = 32 * 1024;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return std::max(here - stack_end, kForOrdinaryCalls) - kForOrdinaryCalls;
}

void RequireStack(std::size_t bytes)
{
    if (SpareStack() < bytes)
        throw std::bad_alloc();
}

BrokenPipeShield::BrokenPipeShield()
{
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &sigpipe_, &before);
    was_blocked_ = sigismember(&before, SIGPIPE) == 1;
}

BrokenPipeShield::~BrokenPipeShield()
{
    if (was_blocked_)
        return;
    // A signal that our writes raised is pending now, and would be delivered on unblocking.
    const timespec no_wait{};
    TEMP_FAILURE_RETRY(sigtimedwait(&sigpipe_, nullptr, &no_wait));
    pthread_sigmask(SIG_UNBLOCK, &sigpipe_, nullptr);
}

} // namespace quilvane
