#include "Functions/QVTransferFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Network/QVCurl.h"

namespace quilvane {

namespace {

using enum qv_http_method;

/// The address comes first, and the password after the user name.
QVRequest Request(qv_http_method method, const fmx::DataVect& parameters, unsigned username_index = 2)
{
    return {.url = ParameterAsUTF8String(parameters, 0),
            .method = method,
            .username = ParameterAsUTF8String(parameters, username_index),
            .password = ParameterAsUTF8String(parameters, username_index + 1)};
}

QVRequest RequestWithBody(qv_http_method method, const fmx::DataVect& parameters)
{
    auto request = Request(method, parameters);
    request.parameters = ParameterAsUTF8String(parameters, 1);
    return request;
}

QVRequest RequestWithFile(qv_http_method method, const fmx::DataVect& parameters)
{
    auto request = Request(method, parameters);
    request.path = ParameterAsPath(parameters, 1);
    return request;
}

QVRequest RequestWithData(qv_http_method method, const fmx::DataVect& parameters)
{
    auto request = Request(method, parameters);
    request.upload = ParameterAsVectorChar(parameters, 1);
    StopIfErrorRecorded();
    return request;
}

Bytes PostPutOrPatch(short id, const fmx::DataVect& parameters)
{
    switch (id) {
    case kHTTPPostID:
        return QVCurl(RequestWithBody(kPost, parameters)).download();
    case kHTTPPatchID:
        return QVCurl(RequestWithBody(kPatch, parameters)).download();
    case kHTTPPutFileID:
        return QVCurl(RequestWithFile(kPut, parameters)).http_put();
    default:
        return QVCurl(RequestWithData(kPut, parameters)).http_put();
    }
}

/// Sets the result before the transfer's end publishes its code, so a transfer that failed gives an empty text.
void TransferToText(QVRequest request, Bytes (QVCurl::*operation)(), fmx::Data& result)
{
    QVCurl transfer(std::move(request));
    const auto body = (transfer.*operation)();
    StopIfErrorRecorded();
    SetResult(body, result);
}

} // namespace

fmx::errcode QV_HTTP_GET(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto file_name = ParameterAsUTF8String(parameters, 1);
        QVCurl transfer(Request(kGet, parameters));
        const auto body = transfer.download();
        StopIfErrorRecorded(); // As in TransferToText().
        SetResult(file_name, body, result);
    });
}

fmx::errcode QV_HTTP_GET_File(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] { QVCurl(RequestWithFile(kGet, parameters)).download(); });
}

fmx::errcode QV_HTTP_POST_PUT_PATCH(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto file_name = ParameterAsUTF8String(parameters, 4);
        const auto body = PostPutOrPatch(id, parameters);
        StopIfErrorRecorded();
        SetResult(file_name, body, result);
    });
}

fmx::errcode QV_HTTP_DELETE(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] { TransferToText(Request(kDelete, parameters, 1), &QVCurl::http_delete, result); });
}

fmx::errcode QV_FTP_Upload(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] { TransferToText(RequestWithData(kFTPUpload, parameters), &QVCurl::ftp_upload, result); });
}

fmx::errcode QV_FTP_Delete(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] { TransferToText(Request(kFTPDelete, parameters, 1), &QVCurl::ftp_delete, result); });
}

fmx::errcode QV_HTTP_ResponseCode(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return Guarded([&] { SetResult(g_http_response_code, result); });
}

fmx::errcode QV_HTTP_ResponseHeaders(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const bool all = parameters.Size() == 0;
        SetResult(all ? g_http_response_headers
                      : ResponseHeaderValues(g_http_response_headers, ParameterAsUTF8String(parameters, 0)),
                  result);
    });
}

fmx::errcode QV_CurlTrace(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    return Attempt([&] { SetResult(g_curl_trace.text(), result); });
}

fmx::errcode QV_Net_Set_Header(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto& headers = id == kHTTPSetCustomHeaderID ? g_http_custom_headers : g_smtp_custom_headers;
        const auto error = Attempt([&] { set_name_value_pair(parameters, headers, SingleHeaderLine); });
        SetResult(error, result);
        return error;
    });
}

fmx::errcode QV_HTTP_SetProxy(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        g_http_proxy.host = ParameterAsUTF8String(parameters, 0);
        g_http_proxy.port = ParameterAsUTF8String(parameters, 1);
        g_http_proxy.username = ParameterAsUTF8String(parameters, 2);
        g_http_proxy.password = ParameterAsUTF8String(parameters, 3);
        SetResult(kNoError, result);
    });
}

fmx::errcode QV_CurlSetOption(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded<QVCurlOption_Exception>([&] {
        const auto name = ParameterAsUTF8String(parameters, 0);
        if (parameters.Size() == 0)
            g_curl_options.clear();
        else if (parameters.Size() > 1)
            g_curl_options.insert_or_assign(name, QVCurlOption(name, parameters.At(1)));
        else if (g_curl_options.erase(name) == 0)
            RecordError(kNotFoundError);
    });
}

} // namespace quilvane
