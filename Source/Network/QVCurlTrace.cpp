#include "Network/QVCurlTrace.h"

#include "Core/QVText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace quilvane {

namespace {

constexpr std::string_view kCRLF = "\r\n";
constexpr std::size_t kLineWidth = 64;
constexpr std::size_t kLongestHex = 18;
constexpr auto kNowhere = std::string_view::npos;

/// Writes "0x7b", or "0" for zero, behind as many zeros as fill the width. Gives the end of what it wrote.
char* WriteHex(char* out, std::size_t number, std::ptrdiff_t width)
{
    char hex[kLongestHex] = "0x";
    char* const end = std::to_chars(hex + (number == 0 ? 0 : 2), std::end(hex), number, 16).ptr;
    return std::copy(hex, end, std::fill_n(out, width - (end - hex), '0'));
}

char Printable(char byte)
{
    return static_cast<signed char>(byte) < ' ' ? '.' : byte;
}

void Mask(std::string& text, std::size_t start, std::size_t end)
{
    text.replace(start, end - start, end - start, '*');
}

constexpr std::string_view kCredentialFields[] = {"Authorization", "Proxy-Authorization"};
constexpr std::string_view kSecretCommands[] = {"PASS ", "AUTH "};
/// The most of a line's beginning, with each run of white space shortened to one character, that can come before a
/// secret: a blank, the longest field, a blank and the colon.
constexpr std::size_t kLongestBeginning =
    std::ranges::max(kCredentialFields, {}, &std::string_view::size).size() + std::string_view("  :").size();

bool IsWhiteSpace(char byte)
{
    return kWhiteSpace.find(byte) != kNowhere;
}

/// Where the secret of a header or a command begins, if the line holds one.
std::optional<std::size_t> StartOfSecret(std::string_view line)
{
    for (const auto command : kSecretCommands) {
        if (StartsWithIgnoringCase(line, command))
            return command.size();
    }
    if (const auto colon = EndOfCredentialField(line); colon && *colon < line.size())
        return *colon + 1;
    return std::nullopt;
}

/// As much of the beginning of a line as tells whether it holds a secret, told alike: each run of white space is
/// shortened to its first character, and the rest dropped beyond the longest beginning that comes before a secret.
std::string Abridged(std::string_view beginning)
{
    std::string abridged;
    for (const char byte : beginning) {
        if (abridged.size() == kLongestBeginning)
            break;
        if (!IsWhiteSpace(byte) || abridged.empty() || !IsWhiteSpace(abridged.back()))
            abridged += byte;
    }
    return abridged;
}

/// Over HTTP/2 libcurl tells of each header that it sends as "[name: value]", and cuts a long one short.
std::string MaskedInformation(std::string_view entry)
{
    auto masked = WithoutURLPasswords(entry);
    for (auto bracket = entry.find('['); bracket != kNowhere; bracket = entry.find('[', bracket + 1)) {
        auto header = entry.substr(bracket + 1);
        header.remove_suffix(header.ends_with("]\n") ? 2 : header.ends_with('\n'));
        if (const auto secret = StartOfSecret(header))
            Mask(masked, bracket + 1 + *secret, bracket + 1 + header.size());
    }
    return masked;
}

} // namespace

std::optional<std::size_t> EndOfCredentialField(std::string_view header)
{
    const auto start = std::min(header.find_first_not_of(kWhiteSpace), header.size());
    for (const auto field : kCredentialFields) {
        if (!StartsWithIgnoringCase(header.substr(start), field))
            continue;
        const auto end = std::min(header.find_first_not_of(kWhiteSpace, start + field.size()), header.size());
        if (end == header.size() || header[end] == ':')
            return end;
    }
    return std::nullopt;
}

std::string WithoutURLPasswords(std::string_view entry)
{
    constexpr std::string_view kAfterScheme = "://";
    std::string masked(entry);
    for (auto start = entry.find(kAfterScheme); start != kNowhere; start = entry.find(kAfterScheme, start)) {
        start += kAfterScheme.size();
        const auto authority = entry.substr(start, entry.find_first_of("/?# \r\n", start) - start);
        const auto colon = authority.find(':');
        if (const auto at = authority.rfind('@'); at != kNowhere && colon < at)
            Mask(masked, start + colon + 1, start + at);
    }
    return masked;
}

void QVCurlTrace::add(curl_infotype type, std::string_view entry)
{
    switch (type) {
    case CURLINFO_TEXT:
        text_ += "== Info: " + MaskedInformation(entry);
        return;
    case CURLINFO_HEADER_IN:
        logging_in_ = logging_in_ && entry.starts_with("334"); // The server's next challenge.
        // libcurl reports the data before it removes a transfer encoding, and a content encoding stays.
        masks_data_received_ =
            masks_data_received_ || (token_secrets_ && (StartsWithIgnoringCase(entry, "Transfer-Encoding:") ||
                                                        StartsWithIgnoringCase(entry, "Content-Encoding:")));
        return dump("<= Recv header", entry);
    case CURLINFO_HEADER_OUT:
        return dump("=> Send header", masked_headers(entry));
    case CURLINFO_DATA_IN:
        if (token_secrets_)
            return dump("<= Recv data", masked_data_received(entry));
        return dump("<= Recv data", entry);
    case CURLINFO_DATA_OUT:
        return dump("=> Send data", entry);
    case CURLINFO_SSL_DATA_IN:
        return dump("<= Recv SSL data", entry);
    case CURLINFO_SSL_DATA_OUT:
        return dump("=> Send SSL data", entry);
    default:
        return;
    }
}

void QVCurlTrace::clear()
{
    std::string().swap(text_);
    logging_in_ = false;
    token_secrets_.reset();
    masks_data_received_ = false;
    cut_header_line_.reset();
    cut_before_line_feed_ = false;
}

std::string QVTokenSecretMask::masked(std::string_view piece)
{
    constexpr std::string_view kName = "oauth_token_secret=";
    const auto carried = std::exchange(tail_, {});
    auto text = carried + std::string(piece);
    for (std::size_t position = 0; position < text.size();) {
        if (in_secret_) {
            const auto end = std::min(text.find('&', position), text.size());
            Mask(text, position, end);
            in_secret_ = end == text.size();
            position = end;
        } else if (const auto name = text.find(kName, position); name != kNowhere) {
            in_secret_ = true;
            position = name + kName.size();
        } else {
            tail_ = text.substr(std::max(position, text.size() - std::min(text.size(), kName.size() - 1)));
            break;
        }
    }
    // The carried bytes, shorter than the name, hold none of the secret.
    return text.substr(carried.size());
}

std::string QVCurlTrace::masked_data_received(std::string_view data)
{
    return masks_data_received_ ? std::string(data.size(), '*') : token_secrets_->masked(data);
}

std::string QVCurlTrace::masked_headers(std::string_view headers)
{
    if (logging_in_)
        return std::string(headers.size(), '*');

    auto masked = WithoutURLPasswords(headers); // An HTTP proxy is asked for an FTP address with its login.
    // Over TLS libcurl hands on at most 64 KiB at a time, so an entry may go on with the line that the last one cut.
    std::size_t start = 0;
    if (std::exchange(cut_before_line_feed_, headers.ends_with('\r')) && headers.starts_with('\n')) {
        cut_header_line_.reset();
        start = 1;
    }
    for (std::string_view line; start < headers.size(); start += line.size() + kCRLF.size()) {
        line = headers.substr(start, headers.find(kCRLF, start) - start);
        if (const auto secret = start == 0 ? secret_of_first_line(line) : StartOfSecret(line))
            Mask(masked, start + *secret, start + line.size());
        logging_in_ = logging_in_ || StartsWithIgnoringCase(line, "AUTH ");
        if (start + line.size() == headers.size()) {
            cut_header_line_ = Abridged((start == 0 ? cut_header_line_.value_or("") : "") + std::string(line));
            return masked;
        }
    }
    if (start > 0)
        cut_header_line_.reset();
    return masked;
}

std::optional<std::size_t> QVCurlTrace::secret_of_first_line(std::string_view line) const
{
    if (!cut_header_line_)
        return StartOfSecret(line);
    const auto& begun = *cut_header_line_;
    const auto secret = StartOfSecret(begun + std::string(line));
    if (!secret)
        return std::nullopt;
    return *secret > begun.size() ? *secret - begun.size() : 0;
}

void QVCurlTrace::dump(std::string_view label, std::string_view data)
{
    char line[kLongestHex + sizeof ": \r" + kLineWidth];
    text_.append(label).append(", ").append(std::to_string(data.size())).append(" bytes (");
    text_.append(line, WriteHex(line, data.size(), 2)).append(")\r");

    for (std::size_t offset = 0; offset < data.size();) {
        // A line break right after a full line still belongs to it.
        const auto line_break = data.substr(offset, kLineWidth + kCRLF.size()).find(kCRLF);
        const auto bytes = data.substr(offset, std::min(line_break, kLineWidth));

        char* end = std::copy_n(": ", 2, WriteHex(line, offset, 4));
        end = std::ranges::transform(bytes, end, Printable).out;
        *end++ = '\r';
        text_.append(line, end - line);
        offset += bytes.size() + (line_break == kNowhere ? 0 : kCRLF.size());
    }
}

} // namespace quilvane
