// The trace of a transfer, written from what libcurl reports of it. Wherever a password stands in a header, a command
// or an address, or a token's secret in the data received, and whatever comes around it, it never shows.

#include "FuzzInput.h"
#include "Network/QVCurlTrace.h"

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

constexpr std::string_view kSecret = "c2VjcmV0";

constexpr std::string_view kSecretHeaders[] = {"\r\nAuthorization: Basic c2VjcmV0\r\n",
                                               "\r\nproxy-authorization: Basic c2VjcmV0\r\n",
                                               "\r\n \tAuthorization \t: Basic c2VjcmV0\r\n",
                                               "\r\nPROXY-AUTHORIZATION :c2VjcmV0\r\n",
                                               "\r\nPASS c2VjcmV0\r\n",
                                               "\r\nAUTH PLAIN c2VjcmV0\r\n",
                                               "\r\nGET ftp://user:c2VjcmV0@example.com/ HTTP/1.1\r\n"};
constexpr std::string_view kSecretInformation[] = {
    "[authorization: Basic c2VjcmV0]\n", "[ Authorization\t: Basic c2VjcmV0]\n", " ftp://user:c2VjcmV0@example.com/ "};

/// The entry with a secret where the input says, if the entry is of a type that may carry one.
std::string WithSecret(curl_infotype type, std::string_view entry, bool masks_token_secrets, FuzzInput& input)
{
    const auto position = std::min<std::size_t>(input.byte(), entry.size());
    std::string_view secret;
    if (type == CURLINFO_HEADER_OUT)
        secret = input.pick(kSecretHeaders);
    else if (type == CURLINFO_TEXT)
        secret = input.pick(kSecretInformation);
    else if (type == CURLINFO_DATA_IN && masks_token_secrets)
        secret = "oauth_token_secret=c2VjcmV0";
    return std::string(entry.substr(0, position)).append(secret).append(entry.substr(position));
}

/// Data received in pieces, cut at each byte 0x01, is masked as it would be whole: where a token's secret stands, and
/// nowhere else.
void CheckTokenSecretMask(std::string_view data)
{
    constexpr std::string_view kName = "oauth_token_secret=";
    QVTokenSecretMask mask;
    std::string whole;
    std::string shown;
    for (std::size_t start = 0; start <= data.size();) {
        const auto piece = data.substr(start, data.find('\x01', start) - start);
        const auto masked = mask.masked(piece);
        Expect(masked.size() == piece.size());
        whole += piece;
        shown += masked;
        start += piece.size() + 1;
    }
    auto expected = whole;
    for (auto name = whole.find(kName); name != whole.npos; name = whole.find(kName, name)) {
        name += kName.size();
        const auto end = std::min(whole.find('&', name), whole.size());
        std::fill(expected.begin() + name, expected.begin() + end, '*');
        name = end;
    }
    Expect(shown == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    QVCurlTrace trace;
    bool masks_token_secrets = false;
    // Each entry begins with a byte that tells its type, and ends before a NUL.
    while (!input.empty()) {
        const auto flags = input.byte();
        const auto type = static_cast<curl_infotype>(flags % (CURLINFO_END + 1));
        if (flags & 0x40) {
            trace.mask_token_secrets();
            masks_token_secrets = true;
        }
        const auto entry = input.until('\0');
        trace.add(type, flags & 0x80 ? WithSecret(type, entry, masks_token_secrets, input) : std::string(entry));
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find(kSecret) == std::string_view::npos)
        Expect(trace.text().find(kSecret) == std::string::npos);
    CheckTokenSecretMask(text);
    return 0;
}
