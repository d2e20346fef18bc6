// Loading Poco blocks SIGPIPE on the thread that loads it, and every thread and process started from there would
// inherit that. The host's signals are not ours to change, so this puts the mask back.

#include <csignal>

namespace {

using Action = void();

void UnblockSIGPIPE()
{
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &sigpipe, nullptr);
}

void LeaveSIGPIPEBlocked() {}

} // namespace

extern "C" {

/// The loader resolves indirect functions before it runs any library's constructors, so this sees the host's own mask.
static Action* ChooseRestoration()
{
    sigset_t hosts_mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &hosts_mask);
    return sigismember(&hosts_mask, SIGPIPE) ? LeaveSIGPIPEBlocked : UnblockSIGPIPE;
}

[[gnu::ifunc("ChooseRestoration")]] static void RestoreSignalMask();

/// Runs after the constructors of the libraries that the plug-in links.
[[gnu::constructor]] static void AfterLoading()
{
    RestoreSignalMask();
}

} // extern "C"
