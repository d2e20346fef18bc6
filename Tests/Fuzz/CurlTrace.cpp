// The trace of a transfer, written from what libcurl reports of it. Wherever a password stands in a header, a command
// or an address, and whatever comes around it, it never shows.

#include "FuzzInput.h"
#include "Network/QVCurlTrace.h"

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

constexpr std::string_view kSecret = "c2VjcmV0";

constexpr std::string_view kSecretHeaders[] = {
    "\r\nAuthorization: Basic c2VjcmV0\r\n", "\r\nproxy-authorization: Basic c2VjcmV0\r\n", "\r\nPASS c2VjcmV0\r\n",
    "\r\nAUTH PLAIN c2VjcmV0\r\n", "\r\nGET ftp://user:c2VjcmV0@example.com/ HTTP/1.1\r\n"};
constexpr std::string_view kSecretInformation[] = {"[authorization: Basic c2VjcmV0]\n",
                                                   " ftp://user:c2VjcmV0@example.com/ "};

/// The entry with a secret where the input says, if the entry is of a type that may carry one.
std::string WithSecret(curl_infotype type, std::string_view entry, FuzzInput& input)
{
    const auto position = std::min<std::size_t>(input.byte(), entry.size());
    std::string_view secret;
    if (type == CURLINFO_HEADER_OUT)
        secret = input.pick(kSecretHeaders);
    else if (type == CURLINFO_TEXT)
        secret = input.pick(kSecretInformation);
    return std::string(entry.substr(0, position)).append(secret).append(entry.substr(position));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    QVCurlTrace trace;
    // Each entry begins with a byte that tells its type, and ends before a NUL.
    while (!input.empty()) {
        const auto flags = input.byte();
        const auto type = static_cast<curl_infotype>(flags % (CURLINFO_END + 1));
        if (flags & 0x40)
            trace.mask_received_data();
        const auto entry = input.until('\0');
        trace.add(type, flags & 0x80 ? WithSecret(type, entry, input) : std::string(entry));
    }
    if (std::string_view(reinterpret_cast<const char*>(data), size).find(kSecret) == std::string_view::npos)
        Expect(trace.text().find(kSecret) == std::string::npos);
    return 0;
}
