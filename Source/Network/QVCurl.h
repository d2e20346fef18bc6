#pragma once

#include "Core/QVError.h"
#include "Core/QVOwned.h"
#include "Core/QVPlatform.h"
#include "Network/QVCurlCallbacks.h"
#include "Network/QVOAuth.h"
#include "Network/QVTransferSettings.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace quilvane {

struct QVCurl_Exception : QVCoded_Exception {
    explicit QVCurl_Exception(int code) : QVCoded_Exception("QVCurl_Exception", code) {}
};

enum class qv_http_method { kDelete, kGet, kPost, kPut, kPatch, kFTPUpload, kFTPDelete };

/// Empty for the FTP methods.
std::string_view http_method_as_string(qv_http_method method);

enum class QVBodyKind { kText, kFile, kMultipart };

/// "@" and a path name a file, and a text that holds "=@" describes a multipart form.
QVBodyKind BodyKindOf(std::string_view parameters);

struct QVRequest {
    std::string url;
    qv_http_method method = qv_http_method::kGet;
    /// The file to upload, or to download into instead of memory.
    Path path{};
    std::string username{};
    std::string password{};
    /// The body, or what BodyKindOf() takes for its description.
    std::string parameters{};
    /// What to upload instead of the file.
    std::optional<Bytes> upload{};
};

/// A list of texts for libcurl, which must outlive the transfer that it is given to.
class QVCurlList {
public:
    void append(const std::string& text);
    curl_slist* get() const { return list_.get(); }

private:
    Owned<curl_slist, curl_slist_free_all> list_;
};

/// One transfer, within one call on one thread.
///
/// Its end publishes the result code as the thread's last error, publishes the response, and uses up the thread's
/// custom headers. A constructor that throws does none of that.
class QVCurl {
public:
    /// A transfer that the caller sets up and runs.
    QVCurl();
    /// A transfer with the thread's signer, proxy, custom headers and options, ready for one operation.
    explicit QVCurl(QVRequest request);
    ~QVCurl();
    QVCurl(const QVCurl&) = delete;
    QVCurl& operator=(const QVCurl&) = delete;

    // The operations give the body of the response. After a failure that is empty, and the result code tells why.

    /// GET, POST or PATCH. A file is replaced only by a complete download.
    Bytes download();
    Bytes http_put();
    Bytes http_delete();
    Bytes ftp_upload();
    /// Throws for an address that does not parse.
    Bytes ftp_delete();

    // The steps of a transfer. A failure becomes the result code and is thrown as QVCurl_Exception.

    void easy_setopt(CURLoption option, auto value) { check(curl_easy_setopt(handle_.get(), option, value)); }
    /// Does nothing without a user name. A line break inside either text throws EINVAL.
    void set_username_and_password(const std::string& username, const std::string& password);
    void set_custom_headers(const QVHeaders& headers);
    void set_options(const QVCurlOptions& options);
    /// Makes the transfer an upload.
    void prepare_data_upload(const QVUploadSource& source);
    /// Runs the transfer, without taking note of the response.
    void perform();

private:
    void Init();
    void configure_progress_dialog();
    void sign(const QVOAuth& signer);
    void set_proxy(const host_details& proxy);
    void set_parameters();
    void set_body(std::string body);
    void set_form(std::string_view parameters);
    void add_form_part(std::string_view piece);
    void set_option(const QVCurlOption& option);
    void keep_body_in_step(const QVCurlOption& option);

    Bytes operation(std::invocable auto&& steps);
    void download_to_file();
    QVUploadSource open_upload_file();
    void check(int code);

    QVRequest request_;
    std::optional<std::string> body_;
    Owned<curl_mime, curl_mime_free> form_;
    bool form_is_readable_ = true;
    /// Whether libcurl leaves "." and ".." in the address's path to the server, as CURLOPT_PATH_AS_IS asks.
    bool keeps_dot_segments_ = false;
    std::optional<QVFile> upload_file_;
    QVUploadSource upload_source_;
    QVCurlList headers_;
    QVCurlList commands_;

    Bytes received_headers_;
    Bytes received_body_;
    int result_code_ = CURLE_OK;
    long response_code_ = 0;
    std::string response_headers_;

    // The handle is released first: it points to the members above, and may still write to its connection.
    BrokenPipeShield shield_;
    Owned<CURL, curl_easy_cleanup> handle_;
};

/// The two texts with the separator between them; `first` alone when either is empty.
std::string join(const std::string& first, const std::string& second, std::string_view separator);

} // namespace quilvane
