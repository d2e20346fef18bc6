#include "Network/QVCurl.h"

#include "Bridge/QVFileMakerPlugin.h"
#include "Core/QVError.h"
#include "Core/QVFileContents.h"
#include "Core/QVText.h"
#include "Core/QVValueList.h"
#include "Core/QVVersion.h"
#include "Network/QVURLEncoding.h"

#include <Poco/URI.h>
#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <algorithm>
#include <new>
#include <optional>

namespace quilvane {

namespace {

using namespace std::string_view_literals;
using boost::filesystem::filesystem_error;

constexpr int kUploadFileError = 17;

/// A text, unlike bytes, ends in the NUL that libcurl looks for when an option takes the body's size away.
std::string ReadBodyFile(const Path& path)
try {
    return std::string(AsText(ReadFileAsBinary(path)));
} catch (const QVPlugin_Exception&) {
    throw QVCurl_Exception(CURLE_READ_ERROR);
}

/// libcurl would take a folder for an empty file, and wait for a pipe.
bool IsReadableFile(const Path& path)
{
    boost::system::error_code ignored;
    return is_regular_file(path, ignored) && access(path.c_str(), R_OK) == 0;
}

/// libcurl puts these unchecked into FTP commands, and the name into the header of a Digest login.
std::string Login(const std::string& username, const std::string& password)
{
    return join(SingleHeaderLine(username), SingleHeaderLine(password), ":");
}

/// libcurl drops a bare name, sends "Name;" as a header without a value, and leaves out its own header for "Name:".
/// A name that holds a colon or a semicolon is a whole line of libcurl's, and goes as it stands.
std::string HeaderLine(const std::string& name, const std::string& value)
{
    if (value.empty() && !name.empty() && name.find_first_of(":;") == std::string::npos)
        return name + ';';
    return join(name, value, ": ");
}

/// The path of an address as libcurl takes it for a transfer: dot segments resolved first, unless they are kept,
/// and escapes decoded after.
std::optional<std::string> TransferPath(const std::string& url, bool keeps_dot_segments)
{
    const Owned<CURLU, curl_url_cleanup> parsed(Allocated(curl_url()));
    const auto flags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME | (keeps_dot_segments ? CURLU_PATH_AS_IS : 0);
    const auto answer = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), flags);
    if (answer == CURLUE_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (answer != CURLUE_OK)
        return std::nullopt;
    return PercentDecoded(URLPart(parsed.get(), CURLUPART_PATH));
}

/// Deletes the file that an upload to the same path writes: below the home folder after "/~/", else the absolute path.
std::string SFTPDeleteCommand(std::string_view path)
{
    // libcurl reads "/~/" as the home folder only outside quotes, but a relative path begins there too. An upload
    // puts the slashes that follow "/~/" after the home folder's, where they change nothing.
    if (constexpr auto kHome = "/~/"sv; path.starts_with(kHome))
        path.remove_prefix(std::min(path.find_first_not_of('/', kHome.size()), path.size()));
    return "rm \"" + BackslashEscaped(path) + '"';
}

} // namespace

std::string_view http_method_as_string(qv_http_method method)
{
    constexpr std::string_view kNames[] = {"DELETE", "GET", "POST", "PUT", "PATCH", "", ""};
    return kNames[static_cast<int>(method)];
}

QVBodyKind BodyKindOf(std::string_view parameters)
{
    if (parameters.starts_with('@'))
        return QVBodyKind::kFile;
    return parameters.find("=@") == std::string_view::npos ? QVBodyKind::kText : QVBodyKind::kMultipart;
}

std::string join(const std::string& first, const std::string& second, std::string_view separator)
{
    return first.empty() || second.empty() ? first : first + std::string(separator) + second;
}

void QVCurlList::append(const std::string& text)
{
    auto* const head = Allocated(curl_slist_append(list_.get(), text.c_str()));
    if (!list_)
        list_.reset(head);
}

QVCurl::QVCurl()
{
    Init();
}

// Does not delegate to the default constructor, after which an exception would run the destructor.
QVCurl::QVCurl(QVRequest request) : request_(std::move(request))
{
    Init();
    if (g_oauth)
        sign(*g_oauth);
    else
        set_username_and_password(request_.username, request_.password);
    easy_setopt(CURLOPT_HEADERFUNCTION, WriteMemoryCallback);
    easy_setopt(CURLOPT_HEADERDATA, &received_headers_);
    if (request_.method == qv_http_method::kPatch)
        easy_setopt(CURLOPT_CUSTOMREQUEST, "PATCH");
    set_parameters();
    set_proxy(g_http_proxy);
    set_custom_headers(g_http_custom_headers);
    easy_setopt(CURLOPT_USERAGENT, ("libcurl-agent-quil-vane-plugin/" + std::string(kVersion)).c_str());
    easy_setopt(CURLOPT_FORBID_REUSE, 1L);
    set_options(g_curl_options);
}

QVCurl::~QVCurl()
{
    RecordError(result_code_);
    g_http_response_code = static_cast<int>(response_code_);
    g_http_response_headers = std::move(response_headers_);
    g_http_custom_headers.clear();
}

void QVCurl::Init()
{
    // Never undone: the host, or another plug-in, may be using libcurl too.
    static const CURLcode global_setup = curl_global_init(CURL_GLOBAL_ALL);
    check(global_setup);
    handle_.reset(Allocated(curl_easy_init()));

    easy_setopt(CURLOPT_SSL_VERIFYPEER, 1L);
    easy_setopt(CURLOPT_SSL_VERIFYHOST, 2L);
    g_curl_trace.clear();
    easy_setopt(CURLOPT_DEBUGFUNCTION, TraceCallback);
    easy_setopt(CURLOPT_DEBUGDATA, &g_curl_trace);
    easy_setopt(CURLOPT_VERBOSE, 1L);

    // Each of these takes the place of a default that would use the host's signal handlers or standard streams.
    easy_setopt(CURLOPT_NOSIGNAL, 1L);
    easy_setopt(CURLOPT_KEYPASSWD, "");
    easy_setopt(CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    easy_setopt(CURLOPT_WRITEDATA, &received_body_);
    easy_setopt(CURLOPT_READFUNCTION, ReadMemoryCallback);
    easy_setopt(CURLOPT_READDATA, &upload_source_);
    easy_setopt(CURLOPT_SEEKFUNCTION, SeekFunction);
    easy_setopt(CURLOPT_SEEKDATA, &upload_source_);
    // Reading more at a time than libcurl's default of 16 KiB saves most of the system calls of a large download.
    // An option set by name still takes its place.
    easy_setopt(CURLOPT_BUFFERSIZE, 512L * 1024);
    configure_progress_dialog();
}

void QVCurl::configure_progress_dialog()
{
    easy_setopt(CURLOPT_XFERINFOFUNCTION, progress_dialog);
    easy_setopt(CURLOPT_NOPROGRESS, 1L);
}

void QVCurl::set_username_and_password(const std::string& username, const std::string& password)
{
    if (username.empty())
        return;
    easy_setopt(CURLOPT_USERPWD, Login(username, password).c_str());
    easy_setopt(CURLOPT_HTTPAUTH, CURLAUTH_ANY);
}

void QVCurl::sign(const QVOAuth& signer)
{
    if (signer.sign_url(request_.url, request_.parameters, http_method_as_string(request_.method)) == kNoError)
        return;
    check(CURLE_LOGIN_DENIED); // The call records -1, as for any other transfer that cannot be set up.
}

void QVCurl::set_proxy(const host_details& proxy)
{
    if (proxy.host.empty())
        return;
    easy_setopt(CURLOPT_PROXY, join(proxy.host, proxy.port, ":").c_str());
    easy_setopt(CURLOPT_PROXYUSERPWD, Login(proxy.username, proxy.password).c_str());
    easy_setopt(CURLOPT_PROXYAUTH, CURLAUTH_ANY);
}

void QVCurl::set_custom_headers(const QVHeaders& headers)
{
    headers_ = {};
    for (const auto& [name, value] : headers)
        headers_.append(HeaderLine(name, value));
    easy_setopt(CURLOPT_HTTPHEADER, headers_.get());
}

void QVCurl::set_parameters()
{
    auto& parameters = request_.parameters;
    const auto kind = BodyKindOf(parameters);
    if (kind == QVBodyKind::kFile)
        set_body(ReadBodyFile(parameters.substr(1)));
    else if (kind == QVBodyKind::kMultipart)
        set_form(parameters);
    else if (!parameters.empty() || request_.method == qv_http_method::kPost)
        set_body(std::move(parameters));
}

void QVCurl::set_body(std::string body)
{
    body_ = std::move(body);
    upload_source_ = {}; // It may have pointed into the previous body.
    easy_setopt(CURLOPT_POSTFIELDS, body_->c_str());
    easy_setopt(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{std::ssize(*body_)});
}

void QVCurl::set_form(std::string_view parameters)
{
    form_.reset(Allocated(curl_mime_init(handle_.get())));
    const QVValueList<std::string> pieces(parameters, "&", true, true);
    for (const auto& piece : pieces.values)
        add_form_part(piece);
    easy_setopt(CURLOPT_MIMEPOST, form_.get());
}

void QVCurl::add_form_part(std::string_view piece)
{
    const auto [name, value] = SplitAtFirst(piece, '=');
    auto* const part = Allocated(curl_mime_addpart(form_.get()));
    check(curl_mime_name(part, name.c_str()));
    if (!value.starts_with('@'))
        check(curl_mime_data(part, value.data(), value.size()));
    else if (const Path file = value.substr(1); IsReadableFile(file))
        check(curl_mime_filedata(part, file.c_str()));
    else
        form_is_readable_ = false; // That fails the transfer, not its set-up.
}

void QVCurl::set_options(const QVCurlOptions& options)
{
    for (const auto& [name, option] : options) {
        set_option(option);
        keep_body_in_step(option);
    }
    easy_setopt(CURLOPT_NOSIGNAL, 1L);
    if (g_qv_plugin->running_on_server())
        easy_setopt(CURLOPT_NOPROGRESS, 1L);
}

void QVCurl::set_option(const QVCurlOption& option)
{
    using enum QVCurlOption::QVCurlOptionType;
    const auto number = option.option();
    if (number == CURLOPT_PATH_AS_IS)
        keeps_dot_segments_ = option.as_long() != 0;
    if (number == CURLOPT_COPYPOSTFIELDS)
        set_body(option.as_string()); // libcurl would copy as many bytes as the previous body had.
    else if ((number == CURLOPT_COOKIEFILE || number == CURLOPT_COOKIEJAR) && option.as_string() == "-")
        easy_setopt(CURLOPT_COOKIEFILE, ""); // Cookies, but without the standard stream that "-" stands for.
    else if (option.type() == kText)
        easy_setopt(number, option.as_string().c_str());
    else if (option.type() == kLargeOffset)
        easy_setopt(number, option.as_curl_off_t());
    else if (option.type() != kPseudoOption)
        easy_setopt(number, option.as_long());
}

/// libcurl leaves it to its caller to provide the body that a method or a size announces.
void QVCurl::keep_body_in_step(const QVCurlOption& option)
{
    if (option.as_long() == 0)
        return;
    switch (option.option()) {
    case CURLOPT_POSTFIELDSIZE:
    case CURLOPT_POSTFIELDSIZE_LARGE:
        if (body_ && option.as_curl_off_t() > std::ssize(*body_))
            check(CURLE_BAD_FUNCTION_ARGUMENT);
        break;
    case CURLOPT_POST:
        if (form_ && !body_)
            easy_setopt(CURLOPT_MIMEPOST, form_.get());
        else
            set_body(body_.value_or(""));
        break;
    case CURLOPT_UPLOAD:
        prepare_data_upload(body_ ? QVUploadSource(*body_) : QVUploadSource());
        break;
    default:
        break;
    }
}

void QVCurl::prepare_data_upload(const QVUploadSource& source)
{
    upload_source_ = source;
    easy_setopt(CURLOPT_POSTFIELDS, nullptr); // With such a body libcurl would not rewind the upload to send it again.
    easy_setopt(CURLOPT_UPLOAD, 1L);
}

void QVCurl::perform()
{
    if (!form_is_readable_)
        check(CURLE_READ_ERROR);
    easy_setopt(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload_source_.size()));
    check(curl_easy_perform(handle_.get()));
}

/// Runs `steps`, which perform the transfer, and takes note of the response or of the failure.
Bytes QVCurl::operation(std::invocable auto&& steps)
try {
    easy_setopt(CURLOPT_URL, request_.url.c_str());
    steps();
    check(curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &response_code_));
    response_headers_ = AsText(received_headers_);
    return std::move(received_body_);
} catch (const QVCurl_Exception&) {
    return {};
}

Bytes QVCurl::download()
{
    return operation([&] { request_.path.empty() ? perform() : download_to_file(); });
}

void QVCurl::download_to_file()
{
    std::optional<QVOutputFile> file;
    if (Attempt([&] { file.emplace(request_.path); }) != kNoError)
        check(CURLE_WRITE_ERROR);
    easy_setopt(CURLOPT_WRITEFUNCTION, WriteFileCallback);
    easy_setopt(CURLOPT_WRITEDATA, &*file);
    perform();
    if (Attempt([&] { file->commit(); }) != kNoError)
        check(CURLE_WRITE_ERROR);
}

Bytes QVCurl::http_put()
{
    return operation([&] {
        prepare_data_upload(request_.upload ? QVUploadSource(*request_.upload) : open_upload_file());
        perform();
    });
}

QVUploadSource QVCurl::open_upload_file()
{
    bool is_file = false;
    check(Attempt<filesystem_error>([&] { is_file = is_regular_file(request_.path); }));
    if (!is_file || Attempt([&] { upload_file_.emplace(request_.path, O_RDONLY); }) != kNoError)
        check(kUploadFileError);
    return QVUploadSource(*upload_file_);
}

Bytes QVCurl::http_delete()
{
    return operation([&] {
        easy_setopt(CURLOPT_CUSTOMREQUEST, "DELETE");
        easy_setopt(CURLOPT_PROTOCOLS_STR, "http,https"); // Any other protocol would fetch the file, and succeed.
        perform();
    });
}

Bytes QVCurl::ftp_upload()
{
    return http_put(); // The address decides the protocol.
}

Bytes QVCurl::ftp_delete()
{
    return operation([&] {
        const Poco::URI uri(request_.url);
        // Over FTP the path begins in the folder of the login, as for an upload.
        const bool is_sftp = uri.getScheme() == "sftp";
        const auto path =
            is_sftp ? TransferPath(request_.url, keeps_dot_segments_) : std::string(uri.getPath()).erase(0, 1);
        if (!path || path->find_first_of("\r\n\0"sv) != std::string::npos)
            check(CURLE_URL_MALFORMAT);
        commands_.append(is_sftp ? SFTPDeleteCommand(*path) : "dele " + *path);
        easy_setopt(CURLOPT_QUOTE, commands_.get());
        easy_setopt(CURLOPT_URL, (uri.getScheme() + "://" + uri.getAuthority()).c_str());

        // Any other protocol, and an HTTP proxy that fetches the address itself, would succeed without the command.
        easy_setopt(CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
        easy_setopt(CURLOPT_HTTPPROXYTUNNEL, 1L);
        perform();
    });
}

void QVCurl::check(int code)
{
    result_code_ = code;
    if (code != CURLE_OK)
        throw QVCurl_Exception(code);
}

} // namespace quilvane
