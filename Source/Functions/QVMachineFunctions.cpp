/*
 * Gives calculations the shell, the clock, the machine's name, a pause and the choice of text
 * encoding. The entry points are thin wrappers that run inside Guarded(). The chosen encoding is
 * the one piece of state kept here, and it changes only after a trial has shown that the name
 * works.
 */
#include "Functions/QVMachineFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVPlatform.h"
#include "Core/QVSystemCommand.h"
#include "Core/QVTextEncoding.h"
#include "Core/QVTime.h"

#include <thread>

namespace quilvane {

namespace {

using namespace std::chrono;

// Answers three clock questions, chosen by the ID the function was registered under. The clock is
// read once, so the time and its zone offset belong to the same moment, and the offset is computed
// only where needed. Two hours ahead of UTC, the offset is 120 minutes and local milliseconds are
// the UTC ones plus 7,200,000. An unknown ID gives 0.
long ReadClock(short id)
{
    const auto now = system_clock::now();
    const auto offset = [&] { return TimeZoneOffset(system_clock::to_time_t(now)); };
    switch (id) {
    case kTimeCurrentMillisecondsID:
        return ptime_to_milliseconds(now + offset());
    case kTimeUTCMillisecondsID:
        return ptime_to_milliseconds(now);
    case kTimeZoneOffsetID:
        return duration_cast<minutes>(offset()).count();
    default:
        return 0;
    }
}

} // namespace

fmx::errcode QV_ExecuteSystemCommand(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        // A timeout of -1 is passed on when the caller gives none.
        const long timeout = ParameterAsLong(parameters, 1, -1);
        SetResult(SystemCommand::run_with_popen(ParameterAsUTF8String(parameters, 0), timeout), result);
    });
}

fmx::errcode QV_TimeFunctions(short id, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return Guarded([&] { SetResult(static_cast<double>(ReadClock(id)), result); });
}

fmx::errcode QV_Pause(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    // Blocks the calling thread for the whole time. Zero or a negative number returns at once.
    return Guarded([&] { std::this_thread::sleep_for(milliseconds(ParameterAsLong(parameters, 0))); });
}

fmx::errcode QV_GetMachineName(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return Guarded([&] { SetResult(get_machine_name(), result); });
}

fmx::errcode QV_SetTextEncoding(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto name = ParameterAsUTF8String(parameters, 0);
        // Opening a converter from the encoding to itself tests whether the name is known, without
        // converting anything.
        const short refusal = Attempt([&] { const QVIconv trial(name, name); });
        SetResult(refusal, result);
        // A refused name leaves the earlier encoding in force. The move comes last because the
        // trial still needs the name.
        if (refusal == kNoError)
            g_text_encoding = std::move(name);
        // The code is both the result and the returned error, so a refusal can be noticed either
        // way.
        return refusal;
    });
}

} // namespace quilvane
