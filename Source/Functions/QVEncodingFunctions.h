#pragma once

// Base64, XOR, digests and HMAC.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kBase64URLEncodeID = 175;

ExternalFunction QV_Base64_Decode_Deprecated;
ExternalFunction QV_Base64_Encode_Deprecated;
ExternalFunction QV_XOR;
ExternalFunction QV_MessageDigest;
ExternalFunction QV_HMAC_Deprecated;

} // namespace quilvane
