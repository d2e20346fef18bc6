#pragma once

#include "Core/QVFile.h"

#include <string>
#include <string_view>

namespace quilvane {

/// Runs an XSLT 1.0 stylesheet with EXSLT. Both texts are UTF-8, whatever they declare; `address` is the path that the
/// XML came from, if any.
///
/// Gives the output, or the libraries' messages after a failure. With an `output` path the output goes there instead,
/// and a file that cannot be written is recorded as the thread's last error.
std::string ApplyXSLTInMemory(std::string_view xml, const std::string& xslt, const Path& output, const Path& address);

} // namespace quilvane
