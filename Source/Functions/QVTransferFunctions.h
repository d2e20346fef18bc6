#pragma once

// HTTP, FTP and SFTP transfers, their settings and what they leave behind.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kHTTPPostID = 180;
inline constexpr short kHTTPSetCustomHeaderID = 183;
inline constexpr short kHTTPPutFileID = 185;
inline constexpr short kHTTPPatchID = 192;

ExternalFunction QV_HTTP_GET;
ExternalFunction QV_HTTP_GET_File;
/// Puts data under any ID that is not named above.
ExternalFunction QV_HTTP_POST_PUT_PATCH;
ExternalFunction QV_HTTP_DELETE;
ExternalFunction QV_FTP_Upload;
ExternalFunction QV_FTP_Delete;

ExternalFunction QV_HTTP_ResponseCode;
ExternalFunction QV_HTTP_ResponseHeaders;
ExternalFunction QV_CurlTrace;

/// Sets a header of the next transfer, or under another ID of the next mail.
ExternalFunction QV_Net_Set_Header;
ExternalFunction QV_HTTP_SetProxy;
ExternalFunction QV_CurlSetOption;

} // namespace quilvane
