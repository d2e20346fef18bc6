/*
 * Checks the Base64, XOR and digest functions against coreutils, OpenSSL and fixed vectors. Text
 * goes in as UTF-8 bytes, and results come back as text or, when a decoder is given a file name,
 * as a container. The failure tests fix both the codes and the order in which bad arguments are
 * noticed.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using namespace std::string_literals;

using Base64 = PluginTest;
using XOR = PluginTest;
using Digests = PluginTest;

TEST_F(Base64, AgreesWithCoreutilsOnEveryByteAndPadding)
{
    // Three runs through all 256 byte values. The sizes 766, 767 and 768 leave 1, 2 and 0 bytes
    // after the last group of three, which gives two, one and no padding characters.
    std::string bytes;
    for (int i = 0; i < 3 * 256; ++i)
        bytes += static_cast<char>(i);
    for (const std::size_t size : {0, 1, 766, 767, 768}) {
        const auto data = bytes.substr(0, size);
        const auto file = FileContainer("in", data);
        EXPECT_EQ(call("QV_Base64_Encode_Deprecated", file).text(), OutputOf("base64 -w0", data));
        EXPECT_EQ(call("QV_Base64_URL_Encode_Deprecated", file).text(), OutputOf("basenc --base64url -w0", data));
        // Without -w0 these encoders break lines after 76 characters, so the decoder must also
        // skip line ends, and it must take both alphabets.
        for (const auto* encoder : {"base64", "basenc --base64url"})
            EXPECT_THAT(call("QV_Base64_Decode_Deprecated", OutputOf(encoder, data), "out"), HoldsFile("out", data));
    }
    EXPECT_EQ(call("QV_Base64_Encode_Deprecated", "é").text(), "w6k=");
}

TEST_F(Base64, ReadsLeniently)
{
    // Padding may be missing or too long, and the alphabets may mix: -/8 is 62, 63, 60, whose
    // first 16 bits are FB FF. An equals sign with more digits after it counts as a zero digit, so
    // TQ==TWFu keeps two NULs after the M, whereas at the end it adds nothing. A comma counts as
    // zero even at the end.
    const std::pair<const char*, std::string> cases[] = {
        {"  TW Fu\r\n", "Man"},    {"TWE", "Ma"},      {"TQ=", "M"},
        {"TR====", "M"},           {"TQ,,", "M\0\0"s}, {"-/8", "\xFB\xFF"},
        {"TQ==TWFu", "M\0\0Man"s}, {" = = ", ""},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(call("QV_Base64_Decode_Deprecated", text, "out").stream("FILE"), bytes) << text;
    // A single digit left after the groups of four has 6 bits, too few for a byte, with or without
    // spaces in between.
    for (const auto* text : {"TWFuT", "T W F u T", "TW*u", "TWFu\n=", "TWé"})
        EXPECT_THAT(call("QV_Base64_Decode_Deprecated", text), AllOf(FailsWith(-1), HasNoResult())) << text;
}

TEST_F(Base64, DecodesToTextWholeOrFails)
{
    // base64 -d gives the bytes; the NUL among them arrives as U+FFFD.
    EXPECT_EQ(OutputOf("base64 -d", "w6kAYg=="), "é\0b"s);
    EXPECT_EQ(call("QV_Base64_Decode_Deprecated", "w6kAYg==").text(), "é�b");
    // Without a file name the result is text, so bytes that are not UTF-8 fail the call. The
    // second input starts with a valid é, yet no part of it is returned.
    for (const auto* text : {"+/8=", "w6kA/w=="})
        EXPECT_THAT(call("QV_Base64_Decode_Deprecated", text), AllOf(FailsWith(10100), HasNoResult())) << text;
}

TEST_F(XOR, UsesTheLowByteOnEachUTF8Byte)
{
    // 256 + 'a' is 0x161, of which 0x61 is used: 61 62 C3 A9 becomes 00 03 A2 C8. In the same way
    // -1 acts as 0xFF and flips every bit.
    EXPECT_EQ(call("QV_XOR", "abé", 256 + 'a').text(), "0003a2c8");
    EXPECT_EQ(call("QV_XOR", "abé", -1).text(), "9e9d3c56");
    EXPECT_EQ(call("QV_XOR", "", 1).text(), "");
}

TEST_F(Digests, AgreeWithOpenSSL)
{
    const auto openssl = [](const std::string& options, std::string_view text) {
        // basenc writes upper-case hex, the form that the functions return by default, so the
        // texts can be compared directly.
        return OutputOf("openssl dgst -binary -" + options + " | basenc --base16 -w0", text);
    };
    // At 200 bytes the key exceeds even the 128-byte block of SHA-384 and SHA-512, so HMAC has to
    // hash it first.
    const std::string long_key(200, 'k');
    const std::pair<int, std::string> algorithms[] = {{1, "md5"},    {2, "sha256"}, {7, "sha1"},
                                                      {8, "sha224"}, {9, "sha384"}, {10, "sha512"}};
    for (const auto& [number, name] : algorithms) {
        EXPECT_EQ(call("QV_MessageDigest", "é\r", number).text(), openssl(name, "é\r"));
        EXPECT_EQ(call("QV_HMAC_Deprecated", "é", long_key, number).text(), openssl(name + " -hmac " + long_key, "é"));
    }
    // The defaults differ: a digest without a number is SHA-256, while the HMAC gives 40 hex
    // digits, the 20 bytes of SHA-1.
    EXPECT_EQ(call("QV_MessageDigest", "").text(), openssl("sha256", ""));
    EXPECT_EQ(call("QV_HMAC_Deprecated", "", "").text(), "FBDB1D1B18AA6C08324B7D64B71FB76370690E1D");
}

TEST_F(Digests, SHA0AndMDC2MatchPublishedVectors)
{
    const std::tuple<int, std::string, const char*> cases[] = {
        {6, "", "F96CEA198AD1DD5617AC084A3D92C6107708C0EF"},
        {6, "abc", "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880"},
        {6, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "D2516EE1ACFA5BAF33DFC1C471E438449EF134C8"},
        {6, std::string(1'000'000, 'a'), "3232AFFA48628A26653B5AAA44541FD90D690603"},
        {4, "", "52525252525252522525252525252525"},
        {4, "Now is the time for all ", "42E50CD224BACEBA760BDD2BD409281A"},
        {4, "The quick brown fox jumps over the lazy dog", "000ED54E093D61679AEFBEAE05BFE33A"},
    };
    // The cut to 60 characters keeps the message of a million letters out of a failure report.
    for (const auto& [algorithm, text, digest] : cases)
        EXPECT_EQ(call("QV_MessageDigest", text, algorithm).text(), digest) << text.substr(0, 60);
    EXPECT_EQ(call("QV_HMAC_Deprecated", "abc", "key", 4).text(), "844FE062D7E4C3E9F98A4629957CFB7C");
}

TEST_F(Digests, AnHMACKeyLongerThanTheBlockIsItsDigest)
{
    // Each pair is an algorithm and its block size in bytes. HMAC uses a key of exactly that size
    // as it is, and replaces one that is a byte longer by its digest.
    for (const auto& [algorithm, block] : {std::pair{4, 8}, {6, 64}}) {
        for (const int size : {block, block + 1}) {
            const std::string key(size, 'k');
            // Two hex digits stand for a byte, so this cuts the digest to one block. Algorithm 4
            // gives 16 bytes and keeps 8; uncut, that key would itself exceed the block and be
            // hashed again. Algorithm 6 gives 20 bytes, less than its 64, and loses nothing.
            const auto digest = call("QV_MessageDigest", key, algorithm).text().substr(0, 2 * block);
            // The second call passes the same message in hex, where 61 is the letter a, because
            // the digest is a hex key and one encoding applies to both.
            const bool same = call("QV_HMAC_Deprecated", "a", key, algorithm).text() ==
                              call("QV_HMAC_Deprecated", "61", digest, algorithm, 1, 1).text();
            EXPECT_EQ(same, size > block) << algorithm << ' ' << size;
        }
    }
}

TEST_F(Digests, ReadAndWriteHexAndBase64)
{
    EXPECT_EQ(call("QV_MessageDigest", "abc", 1, 2).text(), "kAFQmDzST7DWlj99KOF/cg==");
    EXPECT_EQ(call("QV_MessageDigest", "abc", 1, 3).text(), "900150983CD24FB0D6963F7D28E17F72");
    // RFC 2202, the first case for MD5.
    EXPECT_EQ(call("QV_HMAC_Deprecated", "4869205468657265", "0b0b0b0b0b0b0b0b0B0B0B0B0B0B0B0B", 1, 1, 1).text(),
              "9294727A3638BB1C13F48EF8158BFC9D");
    // The same message, key and digest as in the hex case above, now all in Base64.
    EXPECT_EQ(call("QV_HMAC_Deprecated", "SGkgVGhlcmU=", "CwsLCwsLCwsLCwsLCwsLCw==", 1, 2, 2).text(),
              "kpRyejY4uxwT9I74FYv8nQ==");
}

TEST_F(Digests, BlameTheAlgorithmThenTheKeyThenTheMessage)
{
    for (const int algorithm : {-1, 0, 3, 5, 11}) {
        EXPECT_THAT(call("QV_MessageDigest", "", algorithm), AllOf(FailsWith(15000), HasNoResult()));
        // Key and message are unreadable here too, yet the code is the algorithm's.
        EXPECT_THAT(call("QV_HMAC_Deprecated", "*", "*", algorithm, 1, 1), FailsWith(15000));
    }
    for (const int encoding : {1, 2}) {
        // One digit is too short in hex as well as in Base64, while 00 can be read in both. With
        // key and message both bad the key's code is given, and the message's code appears once
        // the key is good.
        EXPECT_THAT(call("QV_HMAC_Deprecated", "0*", "0", 7, 1, encoding), FailsWith(16000));
        EXPECT_THAT(call("QV_HMAC_Deprecated", "0*", "00", 7, 1, encoding), FailsWith(16001));
    }
}

} // namespace
} // namespace quilvane::test
