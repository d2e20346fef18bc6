#pragma once

// Times on the host's scale, which counts from 0001-01-01 00:00:00 and knows no time zones.

#include <chrono>
#include <ctime>

namespace quilvane {

/// How far the local clock is ahead of UTC at that moment, daylight saving included.
std::chrono::seconds TimeZoneOffset(std::time_t time);

/// The time as it is, in the host's milliseconds. For a local time, add the offset first.
long ptime_to_milliseconds(std::chrono::system_clock::time_point time);

/// What the local clock showed at a system time, in the host's seconds.
long std_time_to_timestamp(std::time_t time);

} // namespace quilvane
