#include "Network/QVLocalTime.h"

#include "Core/QVTime.h"

#include <Poco/DateTimeFormatter.h>

namespace quilvane {

std::string LocalTimeAsText(const std::string& format)
{
    const auto now = std::time(nullptr);
    const auto offset = static_cast<int>(TimeZoneOffset(now).count());
    return Poco::DateTimeFormatter::format(Poco::Timestamp::fromEpochTime(now + offset), format, offset);
}

} // namespace quilvane
