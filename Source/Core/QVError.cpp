#include "Core/QVError.h"

#include <cerrno>

namespace quilvane {

void ThrowSystemError()
{
    const int error = errno; // Allocating the exception may change it.
    throw QVPlugin_Exception(error);
}

short NoError()
{
    g_last_ddl_error = kNoError;
    g_last_error = kNoError;
    return kNoError;
}

short MapError(short error)
{
    if (g_last_error == kNoError)
        g_last_error = error;
    return g_last_error == kNoError ? kNoError : kFunctionFailed;
}

void RecordError(int error)
{
    if (error == kNoError)
        return;
    const auto code = static_cast<short>(error);
    g_last_error = code == kNoError ? kUnexpectedError : code;
}

void StopIfErrorRecorded()
{
    if (g_last_error != kNoError)
        throw QVPlugin_Exception(g_last_error);
}

} // namespace quilvane
