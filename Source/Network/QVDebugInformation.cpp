#include "Network/QVDebugInformation.h"

#include "Bridge/QVFileMakerPlugin.h"
#include "Bridge/QVScriptSteps.h"
#include "Core/QVText.h"
#include "Core/QVTextEncoding.h"
#include "Core/QVVersion.h"
#include "Network/QVCurlTrace.h"
#include "Network/QVLocalTime.h"
#include "Network/QVOAuth.h"
#include "Network/QVSMTP.h"

#include <Poco/JSON/Object.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace quilvane {

namespace {

using Poco::JSON::Object;

Object ObjectOf(std::initializer_list<std::pair<std::string, Poco::Dynamic::Var>> members)
{
    Object object;
    for (const auto& [name, value] : members)
        object.set(name, value);
    return object;
}

/// A server may be named as "user:password@host", with a scheme or without.
std::string WithoutPassword(const std::string& server)
{
    const std::string lent = server.find("://") == std::string::npos ? "://" : "";
    return WithoutURLPasswords(lent + server).substr(lent.size());
}

Object ServerInformation(const host_details& server)
{
    return ObjectOf({{"Server", WithoutPassword(server.host)},
                     {"Port", server.port},
                     {"Username", server.username},
                     {"Password", protect_text(server.password)}});
}

Object OAuthInformation()
{
    if (!g_oauth)
        return Object();
    return ObjectOf({{"Request Key", g_oauth->request_token().key},
                     {"Request Secret", protect_text(g_oauth->request_token().secret)},
                     {"Access Key", g_oauth->access_token().key},
                     {"Access Secret", protect_text(g_oauth->access_token().secret)},
                     {"Last Error", ""}});
}

Object Attachments()
{
    Object attachments;
    for (const auto& [path, content_type] : g_smtp_attachments.list())
        attachments.set(content_type, path.native());
    return attachments;
}

std::string ShownValue(const QVCurlOption& option)
{
    switch (option.option()) {
    case CURLOPT_KEYPASSWD:
    case CURLOPT_PASSWORD:
    case CURLOPT_PROXYPASSWORD:
    case CURLOPT_PROXYUSERPWD:
    case CURLOPT_TLSAUTH_PASSWORD:
    case CURLOPT_USERPWD:
        return protect_text(option.as_string());
    case CURLOPT_PROXY:
        return WithoutPassword(option.as_string());
    default:
        return option.as_string();
    }
}

Object Options()
{
    Object options;
    for (const auto& [name, option] : g_curl_options)
        options.set(name, ShownValue(option));
    return options;
}

/// A header given as a whole line, such as "Authorization: Basic abc", holds its credentials in its name.
std::string ShownHeaderName(const std::string& name)
{
    const auto colon = name.find(':');
    if (colon == std::string::npos)
        return name;
    const auto secret = std::min(name.find_first_not_of(" \t", colon + 1), name.size());
    return name.substr(0, secret) + protect_text(name.substr(secret));
}

Object Headers(const QVHeaders& headers)
{
    Object shown;
    for (const auto& [name, value] : headers) {
        if (EndOfCredentialField(name))
            shown.set(ShownHeaderName(name), protect_text(value));
        else
            shown.set(name, value);
    }
    return shown;
}

Object CurlInformation()
{
    return ObjectOf({{"HTTP Response Code", g_http_response_code},
                     {"Trace", g_curl_trace.text()},
                     {"HTTP Response Headers", g_http_response_headers},
                     {"SMTP Server Information", ServerInformation(g_smtp_host)},
                     {"HTTP Proxy Information", ServerInformation(g_http_proxy)},
                     {"OAuth Information", OAuthInformation()},
                     {"SMTP Attachments", Attachments()},
                     {"Curl Options", Options()},
                     {"Custom HTTP Headers", Headers(g_http_custom_headers)},
                     {"Custom SMTP Headers", Headers(g_smtp_custom_headers)}});
}

Object PluginInformation()
{
    return ObjectOf({{"Auto Update Version", std::string(kAutoUpdateVersion)}, {"Version", std::string(kVersion)}});
}

Object HostInformation(const fmx::ExprEnv& environment)
{
    return ObjectOf({{"Application", int{g_qv_plugin->fmx_application()}},
                     {"Version", g_qv_plugin->host_version()},
                     {"Session ID", environment.SessionID()},
                     {"File ID", environment.FileID()}});
}

Object ScriptSteps()
{
    Object steps;
    for (const auto& [id, calculation] : g_script_steps)
        steps.set(calculation, id);
    return steps;
}

} // namespace

std::string debug_information(const fmx::ExprEnv& environment, short last_error, short last_ddl_error)
{
    const auto report = ObjectOf({{"Plugin Information", PluginInformation()},
                                  {"Date", LocalTimeAsText("%w %b %f %H:%M:%S %Y")},
                                  {"FileMaker Information", HostInformation(environment)},
                                  {"Text Encoding", g_text_encoding},
                                  {"Last Error", last_error},
                                  {"Last DDL Error", last_ddl_error},
                                  {"Curl Information", CurlInformation()},
                                  {"Script Steps", ScriptSteps()}});
    std::ostringstream text;
    text.exceptions(std::ios::badbit);
    report.stringify(text, 1);
    return std::move(text).str();
}

std::string protect_text(const std::string& text)
{
    const auto count = std::ranges::count_if(text, std::not_fn(IsUTF8Continuation));
    const auto kept = count > 4 ? 2 : 0;

    std::string masked;
    std::ptrdiff_t position = 0;
    for (const char byte : text) {
        position += !IsUTF8Continuation(byte);
        if (position <= kept || position > count - kept)
            masked += byte;
        else if (!IsUTF8Continuation(byte))
            masked += '*';
    }
    return masked;
}

} // namespace quilvane
