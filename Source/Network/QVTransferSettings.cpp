#include "Network/QVTransferSettings.h"

#include "Core/QVError.h"
#include "Core/QVText.h"

#include <cerrno>

namespace quilvane {

thread_local host_details g_http_proxy;
thread_local QVCurlOptions g_curl_options;
thread_local QVHeaders g_http_custom_headers;
thread_local QVHeaders g_smtp_custom_headers;
thread_local std::string g_http_response_headers;
thread_local QVCurlTrace g_curl_trace;

std::string SingleHeaderLine(std::string text)
{
    text.erase(text.find_last_not_of(kLineBreaks) + 1);
    if (text.find_first_of(kLineBreaks) != std::string::npos)
        throw QVPlugin_Exception(EINVAL);
    return text;
}

} // namespace quilvane
