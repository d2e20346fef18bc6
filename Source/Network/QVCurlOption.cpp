// Calculations may still name the options that libcurl has retired.
#define CURL_DISABLE_DEPRECATION

#include "Network/QVCurlOption.h"

#include "Bridge/QVHostHelpers.h"
#include "Core/QVErrorCodes.h"
#include "Core/QVText.h"
#include "Network/QVTransferSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quilvane {

namespace {

using enum QVCurlOption::QVCurlOptionType;

// This is the plug-in's own name, not one of libcurl's. It stands in kOptions so that it is
// accepted and converted like a number, but QVCurl::set_option() passes over its type, and
// curl_force_tls() reads it instead.
constexpr char kForceStartTLS[] = "QV_CURLOPT_FORCE_STARTTLS";

// What a name stands for. A row with only a name keeps the defaults, so the name is recognised but
// cannot be set: it fails with kCurlOptionTypeError, where an unlisted name fails with
// kInvalidNameError.
struct KnownOption {
    std::string_view name;
    QVCurlOption::QVCurlOptionType type = kNotSettable;
    // CURLOPT_LASTENTRY marks the end of libcurl's list and is no option itself, so it serves rows
    // that are never handed to libcurl.
    CURLoption number = CURLOPT_LASTENTRY;
};

// clang-format off
#define OPTION(name, type) {"CURLOPT_" #name, type, CURLOPT_##name}
// The type decides both how set() converts a value and which C type QVCurl::set_option() passes
// on: a char pointer, a curl_off_t or a long. curl_easy_setopt() is variadic and cannot convert a
// wrong one, so each type here must be the one libcurl documents for the option. OPTION builds the
// text and the number from one word, which keeps them in step. The order of the rows carries no
// meaning as long as no name occurs twice, but a row added or removed must also change the count
// in the assertion below.
constexpr KnownOption kOptions[] = {
    OPTION(ACCEPT_ENCODING, kText), OPTION(CAINFO, kText), OPTION(CAPATH, kText), OPTION(COOKIE, kText),
    OPTION(COOKIEFILE, kText), OPTION(COOKIEJAR, kText), OPTION(COOKIELIST, kText), OPTION(COPYPOSTFIELDS, kText),
    OPTION(CRLFILE, kText), OPTION(CUSTOMREQUEST, kText), OPTION(DEFAULT_PROTOCOL, kText), OPTION(DNS_SERVERS, kText),
    OPTION(EGDSOCKET, kText), OPTION(FTPPORT, kText), OPTION(FTP_ACCOUNT, kText),
    OPTION(FTP_ALTERNATIVE_TO_USER, kText), OPTION(INTERFACE, kText), OPTION(ISSUERCERT, kText),
    OPTION(KEYPASSWD, kText), OPTION(KRBLEVEL, kText), OPTION(MAIL_AUTH, kText), OPTION(MAIL_FROM, kText),
    OPTION(NETRC_FILE, kText), OPTION(NOPROXY, kText), OPTION(PASSWORD, kText), OPTION(PINNEDPUBLICKEY, kText),
    OPTION(PROXY, kText), OPTION(PROXYPASSWORD, kText), OPTION(PROXYUSERNAME, kText), OPTION(PROXYUSERPWD, kText),
    OPTION(PROXY_SERVICE_NAME, kText), OPTION(RANDOM_FILE, kText), OPTION(RANGE, kText), OPTION(REFERER, kText),
    OPTION(RTSP_SESSION_ID, kText), OPTION(RTSP_STREAM_URI, kText), OPTION(RTSP_TRANSPORT, kText),
    OPTION(SERVICE_NAME, kText), OPTION(SOCKS5_GSSAPI_SERVICE, kText), OPTION(SSH_HOST_PUBLIC_KEY_MD5, kText),
    OPTION(SSH_KNOWNHOSTS, kText), OPTION(SSH_PRIVATE_KEYFILE, kText), OPTION(SSH_PUBLIC_KEYFILE, kText),
    OPTION(SSLCERT, kText), OPTION(SSLCERTTYPE, kText), OPTION(SSLENGINE, kText), OPTION(SSLKEY, kText),
    OPTION(SSLKEYTYPE, kText), OPTION(SSL_CIPHER_LIST, kText), OPTION(TLSAUTH_PASSWORD, kText),
    OPTION(TLSAUTH_TYPE, kText), OPTION(TLSAUTH_USERNAME, kText), OPTION(UNIX_SOCKET_PATH, kText),
    OPTION(USERAGENT, kText), OPTION(USERNAME, kText), OPTION(USERPWD, kText),

    OPTION(ACCEPTTIMEOUT_MS, kLong), OPTION(ADDRESS_SCOPE, kLong), OPTION(APPEND, kLong), OPTION(AUTOREFERER, kLong),
    OPTION(BUFFERSIZE, kLong), OPTION(CERTINFO, kLong), OPTION(CONNECTTIMEOUT, kLong), OPTION(CONNECTTIMEOUT_MS, kLong),
    OPTION(CONNECT_ONLY, kLong), OPTION(COOKIESESSION, kLong), OPTION(CRLF, kLong), OPTION(DIRLISTONLY, kLong),
    OPTION(DNS_CACHE_TIMEOUT, kLong), OPTION(DNS_USE_GLOBAL_CACHE, kLong), OPTION(FILETIME, kLong),
    OPTION(FOLLOWLOCATION, kLong), OPTION(FORBID_REUSE, kLong), OPTION(FRESH_CONNECT, kLong), OPTION(FTPSSLAUTH, kLong),
    OPTION(FTP_CREATE_MISSING_DIRS, kLong), OPTION(FTP_FILEMETHOD, kLong), OPTION(FTP_RESPONSE_TIMEOUT, kLong),
    OPTION(FTP_SKIP_PASV_IP, kLong), OPTION(FTP_SSL_CCC, kLong), OPTION(FTP_USE_EPRT, kLong),
    OPTION(FTP_USE_EPSV, kLong), OPTION(FTP_USE_PRET, kLong), OPTION(GSSAPI_DELEGATION, kLong), OPTION(HEADER, kLong),
    OPTION(HTTPGET, kLong), OPTION(HTTPPROXYTUNNEL, kLong), OPTION(HTTP_CONTENT_DECODING, kLong),
    OPTION(HTTP_TRANSFER_DECODING, kLong), OPTION(HTTP_VERSION, kLong), OPTION(IGNORE_CONTENT_LENGTH, kLong),
    OPTION(INFILESIZE, kLong), OPTION(IPRESOLVE, kLong), OPTION(LOCALPORT, kLong), OPTION(LOCALPORTRANGE, kLong),
    OPTION(LOW_SPEED_LIMIT, kLong), OPTION(LOW_SPEED_TIME, kLong), OPTION(MAXCONNECTS, kLong),
    OPTION(MAXFILESIZE, kLong), OPTION(MAXREDIRS, kLong), OPTION(NETRC, kLong), OPTION(NEW_DIRECTORY_PERMS, kLong),
    OPTION(NEW_FILE_PERMS, kLong), OPTION(NOBODY, kLong), OPTION(NOPROGRESS, kLong), OPTION(NOSIGNAL, kLong),
    OPTION(PATH_AS_IS, kLong), OPTION(PIPEWAIT, kLong), OPTION(PORT, kLong), OPTION(POST, kLong),
    OPTION(POSTFIELDSIZE, kLong), OPTION(PROXYPORT, kLong), OPTION(PROXYTYPE, kLong),
    OPTION(PROXY_TRANSFER_MODE, kLong), OPTION(RESUME_FROM, kLong), OPTION(RTSP_CLIENT_CSEQ, kLong),
    OPTION(RTSP_REQUEST, kLong), OPTION(RTSP_SERVER_CSEQ, kLong), OPTION(SOCKS5_GSSAPI_NEC, kLong),
    OPTION(SSH_AUTH_TYPES, kLong), OPTION(SSLENGINE_DEFAULT, kLong), OPTION(SSLVERSION, kLong),
    OPTION(SSL_FALSESTART, kLong), OPTION(SSL_SESSIONID_CACHE, kLong), OPTION(SSL_VERIFYHOST, kLong),
    OPTION(SSL_VERIFYPEER, kLong), OPTION(SSL_VERIFYSTATUS, kLong), OPTION(STREAM_WEIGHT, kLong),
    OPTION(TCP_KEEPALIVE, kLong), OPTION(TCP_KEEPIDLE, kLong), OPTION(TCP_KEEPINTVL, kLong), OPTION(TCP_NODELAY, kLong),
    OPTION(TFTP_BLKSIZE, kLong), OPTION(TIMECONDITION, kLong), OPTION(TIMEOUT, kLong), OPTION(TIMEOUT_MS, kLong),
    OPTION(TIMEVALUE, kLong), OPTION(TRANSFERTEXT, kLong), OPTION(TRANSFER_ENCODING, kLong),
    OPTION(UNRESTRICTED_AUTH, kLong), OPTION(UPLOAD, kLong), OPTION(USE_SSL, kLong), OPTION(VERBOSE, kLong),
    OPTION(WILDCARDMATCH, kLong),
    {"CURLOPT_PUT", kLong, CURLOPT_UPLOAD}, // Two names for one option.

    OPTION(INFILESIZE_LARGE, kLargeOffset), OPTION(MAXFILESIZE_LARGE, kLargeOffset),
    OPTION(MAX_RECV_SPEED_LARGE, kLargeOffset), OPTION(MAX_SEND_SPEED_LARGE, kLargeOffset),
    OPTION(POSTFIELDSIZE_LARGE, kLargeOffset), OPTION(RESUME_FROM_LARGE, kLargeOffset),

    OPTION(HTTPAUTH, kNamedConstant), OPTION(PROXYAUTH, kNamedConstant),

    {kForceStartTLS, kPseudoOption},

    {"CURLOPT_POSTFIELDS", kPointer}, {"CURLOPT_PRIVATE", kPointer}, {"CURLOPT_SSH_KEYDATA", kPointer},

    {"CURLMOPT_CHUNK_LENGTH_PENALTY_SIZE"}, {"CURLMOPT_CONTENT_LENGTH_PENALTY_SIZE"}, {"CURLMOPT_MAX_HOST_CONNECTIONS"},
    {"CURLMOPT_MAX_PIPELINE_LENGTH"}, {"CURLMOPT_MAX_TOTAL_CONNECTIONS"}, {"CURLMOPT_PIPELINING"},
    {"CURLMOPT_PIPELINING_SERVER_BL"}, {"CURLMOPT_PIPELINING_SITE_BL"}, {"CURLMOPT_PUSHFUNCTION"},
    {"CURLOPT_CHUNK_BGN_FUNCTION"}, {"CURLOPT_CHUNK_DATA"}, {"CURLOPT_CHUNK_END_FUNCTION"}, {"CURLOPT_CLOSEPOLICY"},
    {"CURLOPT_CLOSESOCKETDATA"}, {"CURLOPT_CLOSESOCKETFUNCTION"}, {"CURLOPT_CONV_FROM_NETWORK_FUNCTION"},
    {"CURLOPT_CONV_FROM_UTF8_FUNCTION"}, {"CURLOPT_CONV_TO_NETWORK_FUNCTION"}, {"CURLOPT_DEBUGDATA"},
    {"CURLOPT_DEBUGFUNCTION"}, {"CURLOPT_ERRORBUFFER"}, {"CURLOPT_FAILONERROR"}, {"CURLOPT_FNMATCH_DATA"},
    {"CURLOPT_FNMATCH_FUNCTION"}, {"CURLOPT_HEADERFUNCTION"}, {"CURLOPT_HEADEROPT"}, {"CURLOPT_HTTP200ALIASES"},
    {"CURLOPT_HTTPHEADER"}, {"CURLOPT_HTTPPOST"}, {"CURLOPT_INTERLEAVEDATA"}, {"CURLOPT_INTERLEAVEFUNCTION"},
    {"CURLOPT_IOCTLDATA"}, {"CURLOPT_IOCTLFUNCTION"}, {"CURLOPT_MAIL_RCPT"}, {"CURLOPT_OPENSOCKETDATA"},
    {"CURLOPT_OPENSOCKETFUNCTION"}, {"CURLOPT_POSTQUOTE"}, {"CURLOPT_POSTREDIR"}, {"CURLOPT_PREQUOTE"},
    {"CURLOPT_PROGRESSDATA"}, {"CURLOPT_PROGRESSFUNCTION"}, {"CURLOPT_PROTOCOLS"}, {"CURLOPT_PROXYHEADER"},
    {"CURLOPT_QUOTE"}, {"CURLOPT_READDATA"}, {"CURLOPT_READFUNCTION"}, {"CURLOPT_REDIR_PROTOCOLS"}, {"CURLOPT_RESOLVE"},
    {"CURLOPT_RTSP_HEADER"}, {"CURLOPT_SEEKDATA"}, {"CURLOPT_SEEKFUNCTION"}, {"CURLOPT_SHARE"}, {"CURLOPT_SOCKOPTDATA"},
    {"CURLOPT_SOCKOPTFUNCTION"}, {"CURLOPT_SSH_KEYFUNCTION"}, {"CURLOPT_SSL_CTX_DATA"}, {"CURLOPT_SSL_CTX_FUNCTION"},
    {"CURLOPT_SSL_OPTIONS"}, {"CURLOPT_STDERR"}, {"CURLOPT_TELNETOPTIONS"}, {"CURLOPT_URL"}, {"CURLOPT_WRITEDATA"},
    {"CURLOPT_WRITEFUNCTION"}, {"CURLOPT_WRITEHEADER"}, {"CURLOPT_XFERINFOFUNCTION"}, {"CURLSSLOPT_NO_REVOKE"},
};
#undef OPTION

// These are bit masks, so methods can be combined by giving the sum as a number: basic is 1 and
// digest is 2, and the text "3" allows both.
constexpr std::pair<std::string_view, unsigned long> kNamedConstants[] = {
    {"CURLAUTH_BASIC", CURLAUTH_BASIC},
    {"CURLAUTH_DIGEST", CURLAUTH_DIGEST},
    {"CURLAUTH_NEGOTIATE", CURLAUTH_NEGOTIATE},
    {"CURLAUTH_NTLM", CURLAUTH_NTLM},
    {"CURLAUTH_DIGEST_IE", CURLAUTH_DIGEST_IE},
    {"CURLAUTH_NTLM_WB", CURLAUTH_NTLM_WB},
    {"CURLAUTH_ANY", CURLAUTH_ANY},
    {"CURLAUTH_ANYSAFE", CURLAUTH_ANYSAFE},
    {"CURLAUTH_ONLY", CURLAUTH_ONLY},
};
// clang-format on

static_assert(std::size(kOptions) == 223);

// The reference points into the constant table and stays valid for the life of the program.
const KnownOption& FindOption(std::string_view name)
{
    // Case does not matter here, so "curlopt_timeout" finds CURLOPT_TIMEOUT. The names of
    // constants, in contrast, must match exactly.
    const auto found =
        std::ranges::find_if(kOptions, [&](const KnownOption& known) { return EqualsIgnoringCase(known.name, name); });
    if (found == std::end(kOptions))
        throw QVCurlOption_Exception(kInvalidNameError);
    return *found;
}

/// The value of a constant, or else the number that the text begins with.
long named_constants(const std::string& text)
{
    for (const auto& [name, value] : kNamedConstants) {
        // The cast keeps the bits, which is what libcurl reads. CURLAUTH_ANY has its top bits set
        // and so becomes a negative long.
        if (name == text)
            return static_cast<long>(value);
    }
    // Text that does not begin with a number, such as a misspelt constant or two names joined by a
    // bar, gives 0 and no error. "12abc" gives 12.
    return std::strtol(text.c_str(), nullptr, 10);
}

/// Converting a number that does not fit is undefined, so it gets the nearest that does.
curl_off_t AsOffset(double number)
{
    using Limits = std::numeric_limits<curl_off_t>;
    // The lower limit is -2^63, which a double holds exactly, while the upper limit of 2^63 - 1
    // would round up to 2^63 and let that value through to the cast. Comparing with the negated
    // lower limit keeps 2^63 out. A fraction is cut off, so 1.9 becomes 1.
    if (std::abs(number) < -static_cast<double>(Limits::min()))
        return static_cast<curl_off_t>(number);
    // -2^63 itself also arrives here and gets the minimum, which is its exact value. So does a
    // NaN, for which both comparisons are false.
    return number > 0 ? Limits::max() : Limits::min();
}

} // namespace

// The name alone fixes the type and the number, and both must be in place before set(), which
// chooses the conversion by them. An unknown name or one that cannot be set throws, so no object
// comes of it.
QVCurlOption::QVCurlOption(std::string_view name, const fmx::Data& value)
{
    const auto& known = FindOption(name);
    type_ = known.type;
    option_ = known.number;
    set(value);
}

// Fills text_ for a text option and number_ for the other types that can be set, so a reader must
// go by the type.
void QVCurlOption::set(const fmx::Data& value)
{
    switch (type_) {
    case kText:
        text_ = DataAsUTF8String(value);
        // A request body may rightly hold line breaks, so it is the one text kept as it came.
        if (option_ != CURLOPT_COPYPOSTFIELDS) // libcurl puts many of the others unchecked into a header or a command.
            text_ = SingleHeaderLine(std::move(text_));
        break;
    case kLong:
    case kPseudoOption:
        number_ = DataAsLong(value);
        break;
    case kLargeOffset:
        // The value passes through a double, which holds every whole number only up to 2^53, or
        // 9,007,199,254,740,992. One more than that would already be rounded.
        number_ = AsOffset(DataAsDouble(value));
        break;
    case kNamedConstant:
        number_ = named_constants(DataAsUTF8String(value));
        break;
    case kNotSettable:
    case kPointer:
        // Such options need a pointer or a callback, or are otherwise kept from calculations.
        // Refusing them here means that QVCurl::set_options() never meets one.
        throw QVCurlOption_Exception(kCurlOptionTypeError);
    }
}

// An option that was never set counts as zero, and any other number, negative ones included, as a
// yes.
bool curl_force_tls(const QVCurlOptions& options)
{
    const auto found = options.find(kForceStartTLS);
    return found != options.end() && found->second.as_long() != 0;
}

} // namespace quilvane
