#pragma once

#include <fmx/Wrappers.h>

#include <string>

namespace quilvane {

/// The plug-in, the host and the calling thread's settings as JSON text, with the secrets masked.
std::string debug_information(const fmx::ExprEnv& environment, short last_error, short last_ddl_error);

/// An asterisk for each character. A text of more than four keeps two at each end.
std::string protect_text(const std::string& text);

} // namespace quilvane
