#pragma once

// What a thread has set for its transfers, and what its last transfer has left behind.

#include "Network/QVCurlOption.h"
#include "Network/QVCurlTrace.h"

#include <map>
#include <string>

namespace quilvane {

/// A proxy or a mail server. An empty host means that there is none.
struct host_details {
    std::string host;
    std::string port;
    std::string username;
    std::string password;
};

using QVHeaders = std::map<std::string, std::string>;

extern thread_local host_details g_http_proxy;
extern thread_local QVCurlOptions g_curl_options;
/// For the next transfer only.
extern thread_local QVHeaders g_http_custom_headers;
/// For the next mail only.
extern thread_local QVHeaders g_smtp_custom_headers;

/// 0 after a transfer that failed.
inline constinit thread_local int g_http_response_code = 0;
/// As they were received, those of redirects included. Empty after a transfer that failed.
extern thread_local std::string g_http_response_headers;
extern thread_local QVCurlTrace g_curl_trace;

/// The values of the header lines of that name in `headers`, joined with carriage returns. The blanks after the colon
/// are optional. A line whose name is written in another case than `name` is given whole.
std::string ResponseHeaderValues(const std::string& headers, std::string_view name);

/// A part of a header or a command, without the line breaks at its end. One elsewhere would begin a header or a command
/// of its own, and throws EINVAL.
std::string SingleHeaderLine(std::string text);

} // namespace quilvane
