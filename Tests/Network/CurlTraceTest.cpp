/*
 * Feeds entries to the transfer trace and compares the text that it builds: a head line with kind
 * and size, then the data in lines that start with their offset, with credentials starred out. The
 * trace remembers things between entries, such as a header cut in two or a login under way, so the
 * order of entries on one trace matters. Most checks go through a helper that returns only what
 * the newest entry added.
 */
#include "Network/QVCurlTrace.h"

#include <gtest/gtest.h>

namespace quilvane::test {
namespace {

using namespace std::string_literals;

/// What the entry adds to the trace, without its head line.
std::string Dump(QVCurlTrace& trace, curl_infotype type, std::string_view entry)
{
    // The old length marks where the new entry begins, and the first carriage return after it ends
    // the head line. The entry must therefore be of a kind that gets such a line, which
    // CURLINFO_TEXT does not.
    const auto before = trace.text().size();
    trace.add(type, entry);
    return trace.text().substr(trace.text().find('\r', before) + 1);
}

TEST(CurlTrace, HeadsEachEntryWithItsKindAndSize)
{
    QVCurlTrace trace;
    trace.add(CURLINFO_TEXT, "Trying [::1]\n");
    trace.add(CURLINFO_HEADER_IN, "HTTP/1.1 200 OK\r\n");
    trace.add(CURLINFO_DATA_OUT, "hello");
    for (const auto type :
         {CURLINFO_HEADER_OUT, CURLINFO_DATA_IN, CURLINFO_SSL_DATA_IN, CURLINFO_SSL_DATA_OUT, CURLINFO_END})
        trace.add(type, "");
    // Info text keeps its own newline and gets no size. The header's size of 17 counts its CRLF,
    // though that is shown as a single carriage return. CURLINFO_END adds nothing.
    EXPECT_EQ(trace.text(), "== Info: Trying [::1]\n"
                            "<= Recv header, 17 bytes (0x11)\r0000: HTTP/1.1 200 OK\r"
                            "=> Send data, 5 bytes (0x5)\r0000: hello\r"
                            "=> Send header, 0 bytes (00)\r<= Recv data, 0 bytes (00)\r"
                            "<= Recv SSL data, 0 bytes (00)\r=> Send SSL data, 0 bytes (00)\r");
}

TEST(CurlTrace, BreaksLinesAfter64BytesAndAtLineBreaks)
{
    const std::string full(64, 'a');
    // Offsets count the original bytes, line breaks included: after 64 letters and a CRLF, b is at
    // 66, written 0x42, with no empty line between. A lone line feed or carriage return breaks no
    // line and becomes a dot, like other control bytes and both bytes of é, while 0x7F is kept.
    const std::pair<std::string, std::string> cases[] = {
        {full + full + "bc", "0000: " + full + "\r0x40: " + full + "\r0x80: bc\r"},
        {full + "\r\nb", "0000: " + full + "\r0x42: b\r"},
        {full + "b\r\nc", "0000: " + full + "\r0x40: b\r0x43: c\r"},
        {"\r\na\r\n\r\n", "0000: \r00x2: a\r00x5: \r"},
        {"\x7F\t\0é\n~\r"s, "0000: \x7F.....~.\r"},
    };
    QVCurlTrace trace;
    for (const auto& [data, expected] : cases)
        EXPECT_EQ(Dump(trace, CURLINFO_DATA_IN, data), expected);
    // Sixty-four full lines hold 4096 bytes, so the last letter is at 0x1000 and its offset
    // outgrows the usual four places.
    EXPECT_TRUE(Dump(trace, CURLINFO_DATA_IN, std::string(4097, 'a')).ends_with("\r0x1000: a\r"));
}

TEST(CurlTrace, MasksAllDataReceivedThatIsEncodedWhileItMasksTokenSecrets)
{
    for (const auto* header : {"Transfer-Encoding: chunked\r\n", "content-encoding: gzip\r\n"}) {
        QVCurlTrace trace;
        trace.add(CURLINFO_HEADER_IN, header);
        EXPECT_EQ(Dump(trace, CURLINFO_DATA_IN, "5\r\noauth"), "0000: 5\r00x3: oauth\r");
        trace.mask_token_secrets();
        trace.add(CURLINFO_HEADER_IN, header);
        // All ten bytes are starred, the line break among them, because chunk sizes or compression
        // can split or hide a token's name, so that a search for it would miss the secret.
        EXPECT_EQ(Dump(trace, CURLINFO_DATA_IN, "8\r\n_token_"), "0000: **********\r");
    }
}

TEST(CurlTrace, MasksCredentialsAndAWholeLoginExchange)
{
    // Each masked byte becomes one star, so offsets stay true. The fourth entry completes the
    // header name that the third broke off, and its value is masked. The value still open at its
    // end runs on into the fifth entry, carriage return included, until the line feed that opens
    // the sixth.
    const std::tuple<curl_infotype, std::string_view, std::string_view> dialogue[] = {
        {CURLINFO_HEADER_OUT, "A: 1\r\nAUTHORIZATION: B c\r\nB: 2",
         "0000: A: 1\r00x6: AUTHORIZATION:****\r0x1a: B: 2\r"},
        {CURLINFO_HEADER_OUT, "GET ftp://jo:a@b@h:21/c@d\r\n", "0000: GET ftp://jo:***@h:21/c@d\r"},
        {CURLINFO_HEADER_OUT, "A: 1\r\nProxy-Autho", "0000: A: 1\r00x6: Proxy-Autho\r"},
        {CURLINFO_HEADER_OUT, "rization: B c\r\nAuthorization: B c", "0000: rization:****\r00xf: Authorization:****\r"},
        {CURLINFO_HEADER_OUT, "d\r", "0000: **\r"},
        {CURLINFO_HEADER_OUT, "\nAuthorization: B e\r\nC: 3\r", "0000: .Authorization:****\r0x15: C: 3.\r"},
        {CURLINFO_HEADER_OUT, "x\r\n", "0000: x\r"},
        {CURLINFO_HEADER_OUT, "pass a b\r\n", "0000: pass ***\r"},
        {CURLINFO_HEADER_OUT, "PASV\r\n", "0000: PASV\r"},
        {CURLINFO_HEADER_OUT, "AUTH LOGIN\r\n", "0000: AUTH *****\r"},
        {CURLINFO_HEADER_IN, "334 x\r\n", "0000: 334 x\r"},
        {CURLINFO_HEADER_OUT, "am8=\r\n", "0000: ******\r"},
        {CURLINFO_HEADER_IN, "235 x\r\n", "0000: 235 x\r"},
        {CURLINFO_HEADER_OUT, "DATA\r\n", "0000: DATA\r"},
        {CURLINFO_HEADER_OUT, "AUTH X\r\n", "0000: AUTH *\r"},
    };
    // One trace must take the whole dialogue in order. After AUTH, what is sent is masked until
    // the server ends the login: the reply 334 keeps it open, so the next line is starred, and 235
    // closes it, so DATA is readable again.
    QVCurlTrace trace;
    for (const auto& [type, entry, expected] : dialogue)
        EXPECT_EQ(Dump(trace, type, entry), expected);

    // The last entry began another login, so GET would be masked if clear() kept that state.
    trace.clear();
    EXPECT_EQ(Dump(trace, CURLINFO_HEADER_OUT, "GET"), "0000: GET\r");
}

TEST(CurlTrace, MasksACredentialHeaderWithWhiteSpaceAroundItsName)
{
    // A header name may end one entry and its colon come in the next, with any white space here
    // between them: 100 and then 70 spaces in the last pair. Names that merely contain
    // Authorization, or have another word after it, stay readable.
    const std::pair<std::string, std::string> entries[] = {
        {"Authorization : B c\r\n\tproxy-AUTHORIZATION\t:B\r\n",
         "0000: Authorization :****\r0x15: .proxy-AUTHORIZATION.:*\r"},
        {"X-Authorization: a\r\nAuthorizations: b\r\nAuthorization c: d\r\n",
         "0000: X-Authorization: a\r0x14: Authorizations: b\r0x27: Authorization c: d\r"},
        {"A: 1\r\n Proxy-Authorization", "0000: A: 1\r00x6:  Proxy-Authorization\r"},
        {"   \t  : B c\r\nAuthorization\t", "0000:    .  :****\r00xd: Authorization.\r"},
        {": d\r\n", "0000: :**\r"},
        {"   Authorization" + std::string(100, ' '),
         "0000:    Authorization" + std::string(48, ' ') + "\r0x40: " + std::string(52, ' ') + "\r"},
        {std::string(70, ' ') + ": e\r\n", "0000: " + std::string(64, ' ') + "\r0x40:       :**\r"},
    };
    // The entries continue one another, so they need a shared trace and this order.
    QVCurlTrace trace;
    for (const auto& [entry, expected] : entries)
        EXPECT_EQ(Dump(trace, CURLINFO_HEADER_OUT, entry), expected) << entry;
}

} // namespace
} // namespace quilvane::test
