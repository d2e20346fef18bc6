#pragma once

// The thread's OAuth 1.0 signer, and keys for it.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_OAuthRequestAccessToken_Deprecated;
ExternalFunction QV_XeroSetTokens_Deprecated;
ExternalFunction QV_XeroGenerateKeys_Deprecated;

} // namespace quilvane
