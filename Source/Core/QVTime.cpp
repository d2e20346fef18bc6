#include "Core/QVTime.h"

#include "Core/QVError.h"

namespace quilvane {

namespace {

using namespace std::chrono;

constexpr seconds kHostTimeAtSystemEpoch = sys_days() - sys_days(year(1) / January / 1);

} // namespace

seconds TimeZoneOffset(std::time_t time)
{
    tzset(); // Without it, localtime_r keeps to the zone of its first call.
    std::tm local;
    if (!localtime_r(&time, &local))
        ThrowSystemError();
    return seconds(local.tm_gmtoff);
}

long ptime_to_milliseconds(system_clock::time_point time)
{
    return (duration_cast<milliseconds>(time.time_since_epoch()) + kHostTimeAtSystemEpoch).count();
}

long std_time_to_timestamp(std::time_t time)
{
    return (seconds(time) + TimeZoneOffset(time) + kHostTimeAtSystemEpoch).count();
}

} // namespace quilvane
