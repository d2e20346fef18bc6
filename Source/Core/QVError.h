#pragma once

// Failures travel as exceptions inside the plug-in and become error codes at its boundary, in Guarded().

#include "Core/QVErrorCodes.h"

#include <concepts>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace quilvane {

class QVPlugin_Exception : public std::runtime_error {
public:
    explicit QVPlugin_Exception(int code) : QVPlugin_Exception("QVPlugin_Exception", code) {}
    /// The message is for whoever debugs the plug-in; only the code, cut to 16 bits, reaches the host.
    QVPlugin_Exception(const std::string& message, int code) : runtime_error(message), code_(static_cast<short>(code))
    {
    }

    short code() const { return code_; }

private:
    short code_;
};

/// The base of the exceptions whose code is reported only by the functions that name them; see Attempt().
class QVCoded_Exception : public std::runtime_error {
public:
    int code() const { return code_; }

protected:
    QVCoded_Exception(const char* name, int code) : runtime_error(name), code_(code) {}

private:
    int code_;
};

/// Throws the calling thread's errno as a QVPlugin_Exception.
[[noreturn]] void ThrowSystemError();

/// The outcome of the calling thread's latest external function.
inline constinit thread_local short g_last_error = kNoError;
/// The host's answer to the schema changes that ran last on the calling thread.
inline constinit thread_local short g_last_ddl_error = kNoError;

/// Begins an external function: clears both last errors.
short NoError();

/// Ends an external function: records `error` unless the call has recorded one already, and gives the host's answer.
short MapError(short error);

/// Records a failure that does not end the call, over any earlier one. A success (0) never erases anything.
void RecordError(int error);

/// Ends the call with the error that it has recorded, if any. Belongs between reading a container and doing something
/// with its bytes that cannot be taken back.
void StopIfErrorRecorded();

/// The code that an exception carries. Specialise this for a library's exception that has no code().
template <typename Exception>
int ErrorCodeOf(const Exception& exception)
{
    if constexpr (requires { exception.code().value(); })
        return exception.code().value();
    else
        return exception.code();
}

namespace detail {

/// The code of the exception being handled: its own when it is of one of these types.
template <typename First, typename... Others>
short CurrentExceptionCode() noexcept
try {
    throw;
} catch (const First& exception) {
    const auto code = static_cast<short>(ErrorCodeOf(exception));
    return code == kNoError ? kUnexpectedError : code;
} catch (const std::bad_alloc&) {
    return kLowMemoryError;
} catch (...) {
    if constexpr (sizeof...(Others) > 0)
        return CurrentExceptionCode<Others...>();
    else
        return kUnexpectedError;
}

} // namespace detail

/// The catch ladder. Runs `work`, which returns a code or nothing, and gives that code or the code of what it threw:
/// the exception's own for `Reported` and QVPlugin_Exception, 7 for lack of memory, and -1 for anything else.
/// It records nothing, which also makes it the whole frame of a function that only reports, and of a C callback.
template <typename... Reported>
short Attempt(std::invocable auto&& work) noexcept
try {
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        return kNoError;
    } else {
        return static_cast<short>(work());
    }
} catch (...) {
    return detail::CurrentExceptionCode<Reported..., QVPlugin_Exception>();
}

/// The frame of an external function: clears the last errors, attempts `work` and gives the host's answer.
template <typename... Reported>
short Guarded(std::invocable auto&& work) noexcept
{
    NoError();
    return MapError(Attempt<Reported...>(work));
}

} // namespace quilvane
