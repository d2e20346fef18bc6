#include "Bridge/QVResults.h"

#include "Core/QVError.h"
#include "Core/QVTextEncoding.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

Outcome Written(const auto&... arguments)
{
    Outcome outcome;
    outcome.answer = Guarded([&] { SetResult(arguments..., outcome.result); });
    outcome.error = g_last_error;
    return outcome;
}

Outcome Built(const std::string& name, const std::string& data, std::string_view type, long width = 0, long height = 0)
{
    return Written(name, data, type, width, height);
}

TEST(Results, TextMustBeUTF8AndKeepsWhatFollowsANUL)
{
    // A host's text cannot hold a NUL: U+FFFD stands for it.
    EXPECT_EQ(Written("\0é\0\0b"s).text(), "�é��b");
    EXPECT_EQ(Written(Bytes{'a', '\0', 'b'}).text(), "a�b");
    EXPECT_EQ(Written(QVValueList<std::string>("a\0\rb"s, true, true)).text(), "a�\rb");
    EXPECT_EQ(Built("", "a\0b"s, "FILE").text(), "a�b");
    EXPECT_EQ(Written(std::wstring{0xD83D, 0xDE00, 0, 0x1F600}).text(), "😀�😀");
    for (const auto& invalid : {"A\xFF"s, "AB\xFF"s, "abc\xC3"s, "a\0\xFF"s})
        EXPECT_THAT(Written(invalid), AllOf(FailsWith(10100), HasNoResult()));
    EXPECT_THAT(Written(Bytes{'a', '\0', '\xFF'}), AllOf(FailsWith(10100), HasNoResult()));
}

TEST(Results, OnlyAPictureWithBothDimensionsGetsASize)
{
    const auto picture = Built("é.png", "png", "PNGf", 640, 480);
    EXPECT_THAT(picture.stream_types(), ElementsAre("FNAM", "SIZE", "PNGf"));
    EXPECT_EQ(picture.stream("FNAM"), "é.png");
    EXPECT_EQ(picture.stream("SIZE"), "\x02\x80\x01\xE0");
    EXPECT_THAT(Built("n", "png", "PNGf", 640, -1).stream_types(), ElementsAre("FNAM", "PNGf"));
    // The stream holds 16 bits for each side, from 0 to 65,535; a side beyond them leaves it out.
    EXPECT_EQ(
        Built("n", "png", "PNGf", 65535, 40000).stream("SIZE"),
        OutputOf(
            "/usr/bin/python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack(\">HH\", 65535, 40000))'"));
    for (const auto& [width, height] : {std::pair{70000L, 8L}, {8, 65536}, {-5, 8}, {8, -65535}})
        EXPECT_THAT(Built("n", "png", "PNGf", width, height).stream_types(), ElementsAre("FNAM", "PNGf"))
            << width << ' ' << height;
    EXPECT_THAT(Built("n", "", "FILE", 640, 480).stream_types(), ElementsAre("FNAM", "FILE"));
    Outcome unsized;
    SetResult("n", "png"s, unsized.result, "PNGf");
    EXPECT_THAT(unsized.stream_types(), ElementsAre("FNAM", "PNGf"));
    EXPECT_THAT(Built("n", "x", "PDF"), AllOf(FailsWith(-1), HasNoResult()));
}

TEST(Results, AZLIBContainerHoldsGzipData)
{
    EXPECT_EQ(OutputOf("gzip -d", Built("n", "content", "ZLIB").stream("ZLIB")), "content");
    EXPECT_EQ(Built("n", "", "ZLIB").stream("ZLIB"), "");
    EXPECT_THAT(Built("", "content", "ZLIB"), FailsWith(10100));
}

TEST(Results, WithoutAFileNameTheDataIsTextInTheThreadsEncoding)
{
    EXPECT_EQ(Built("", "", "FILE").text(), "");
    EXPECT_THAT(Built("", "\xDC\xFF\x41\x41", "FILE"), AllOf(FailsWith(10100), HasNoResult()));
    OnNewThread([] {
        g_text_encoding = "ISO-8859-1";
        EXPECT_EQ(Built("", "\xE9", "FILE").text(), "é");
    });
}

} // namespace
} // namespace quilvane::test
