#include "Core/QVTime.h"

#include "Support/Machine.h"

#include <gtest/gtest.h>

namespace quilvane::test {
namespace {

TEST(Time, ATimestampFollowsTheZonesRulesForItsMoment)
{
    constexpr long kSecondsBefore1970 = 62'135'596'800;
    constexpr long kJuly2020 = 1'593'561'600;
    const EnvironmentVariable zone("TZ", "Europe/Berlin");
    EXPECT_EQ(std_time_to_timestamp(0), kSecondsBefore1970 + 3600);
    EXPECT_EQ(std_time_to_timestamp(kJuly2020), kSecondsBefore1970 + kJuly2020 + 7200);
}

} // namespace
} // namespace quilvane::test
