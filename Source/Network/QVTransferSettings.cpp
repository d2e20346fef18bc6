/*
 * Holds each thread's own transfer settings and results, and two helpers that check and search
 * header lines.
 */
#include "Network/QVTransferSettings.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Core/QVValueList.h"

#include <boost/algorithm/string/replace.hpp>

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
    // If there are only line breaks, find_last_not_of() gives npos, and npos + 1 is 0, so all is
    // erased.
    text.erase(text.find_last_not_of(kLineBreaks) + 1);
    if (text.find_first_of(kLineBreaks) != std::string::npos)
        throw QVPlugin_Exception(EINVAL);
    return text;
}

std::string ResponseHeaderValues(const std::string& headers, std::string_view name)
{
    const QVValueList<std::string> lines(boost::replace_all_copy(headers, "\r\n", "\n"), "\n", false, false);
    QVValueList<std::string> values;
    for (const std::string_view line : lines.values) {
        // The length test keeps the index in range, and the colon test keeps "Set-Cookie2" from
        // passing for "Set-Cookie".
        if (line.size() <= name.size() || line[name.size()] != ':' || !StartsWithIgnoringCase(line, name))
            continue;
        const auto value = line.substr(name.size() + 1);
        // min() covers a value of nothing but blanks, for which npos would make substr() throw.
        values.values.emplace_back(
            line.starts_with(name) ? value.substr(std::min(value.find_first_not_of(" \t"), value.size())) : line);
    }
    return values.join();
}

} // namespace quilvane
