#pragma once

// Mail over SMTP. None of these functions has a result.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_SMTPServer;
ExternalFunction QV_SMTPAddAttachment;
ExternalFunction QV_SMTPSend;

} // namespace quilvane
