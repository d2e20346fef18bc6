/*
 * Declares the host-callable functions for JSON queries, encoding and error descriptions.
 */
#pragma once

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_JSONPath_Deprecated;
ExternalFunction QV_JSON_Error_Description_Deprecated;
ExternalFunction QV_JSON_ArraySize;
ExternalFunction QV_JSON_Encode_Deprecated;

} // namespace quilvane
