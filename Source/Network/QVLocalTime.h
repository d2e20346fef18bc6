#pragma once

#include <string>

namespace quilvane {

/// The local time now, in a format of Poco's DateTimeFormatter. Names are English whatever the host's locale.
std::string LocalTimeAsText(const std::string& format);

} // namespace quilvane
