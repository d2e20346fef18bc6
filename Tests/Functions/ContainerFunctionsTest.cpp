/*
 * Calls the plugin's container functions through the shared fixture and checks the streams, text
 * and error codes that come back, with the gzip command as an independent judge of the compressed
 * bytes. One picture container feeds several of the tests, and the outcome of one call is often
 * handed to the next, so compressing and expanding check each other. The failure tests pin down
 * which inputs are refused and which merely give nothing.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

using ContainerFunctions = PluginTest;

// The s suffix makes this a std::string of all 16 bytes; as a plain literal it would end at the
// NUL after six.
const auto kContent = "binary\0\xFF content"s;
// SIZE is two 16-bit numbers, high byte first: 2 * 256 + 0x80 is 640 and 1 * 256 + 0xE0 is 480.
// MAIN holds the type of the stream with the content.
const Container kPicture{{"MAIN", "PNGf"}, {"FNAM", "image:a.png"}, {"SIZE", "\2\x80\1\xE0"}, {"PNGf", kContent}};

TEST_F(ContainerFunctions, CompressAndUncompress)
{
    const auto compressed = call("QV_ContainerCompress", kPicture);
    EXPECT_THAT(compressed.stream_types(), ElementsAre("FNAM", "ZLIB"));
    EXPECT_EQ(compressed.stream("FNAM"), "a.png");
    EXPECT_EQ(OutputOf("gzip -d", compressed.stream("ZLIB")), kContent);
    EXPECT_EQ(call("QV_ContainerIsCompressed", compressed.container()).number(), 1);

    // Compressing what is already compressed adds no second layer, since the one uncompress below
    // gives kContent back. The name passed in replaces the stored one.
    const auto twice = call("QV_ContainerCompress", compressed.container(), "b");
    EXPECT_EQ(twice.stream("FNAM"), "b");
    const auto expanded = call("QV_ContainerUncompress", twice.container(), "c");
    EXPECT_EQ(expanded.stream("FNAM"), "c");
    EXPECT_EQ(expanded.stream("FILE"), kContent);
    EXPECT_EQ(call("QV_ContainerIsCompressed", expanded.container()).number(), 0);

    EXPECT_EQ(call("QV_ContainerUncompress", call("QV_ContainerCompress", "é", "a").container()).text(), "é");
}

TEST_F(ContainerFunctions, CompressingNeedsANameAndReadableData)
{
    EXPECT_THAT(call("QV_ContainerCompress", "text"), AllOf(FailsWith(10), HasNoResult()));
    EXPECT_THAT(call("QV_ContainerCompress", Container{{"FILE", "x"}}), AllOf(FailsWith(10), HasNoResult()));
    EXPECT_EQ(call("QV_ContainerCompress", "").text(), "");
    EXPECT_THAT(call("QV_ContainerCompress", Container{{"FNAM", "a"}}, "b"), FailsWith(10));
    // The first 20 bytes hold gzip's header and the start of the data, so the failure comes from
    // data that ends too early. The code equals zlib's Z_BUF_ERROR.
    const auto cut_short = OutputOf("gzip", kContent).substr(0, 20);
    EXPECT_THAT(call("QV_ContainerCompress", Container{{"ZLIB", cut_short}}, "b"), FailsWith(-5));
    EXPECT_THAT(call("QV_ContainerIsCompressed", "text"), AllOf(FailsWith(413), HasNoResult()));
}

TEST_F(ContainerFunctions, ShowEachStream)
{
    EXPECT_EQ(call("QV_ContainerListTypes", kPicture).text(), "MAIN\rFNAM\rSIZE\rPNGf");
    EXPECT_EQ(call("QV_ContainerListTypes", "text").text(), "");

    EXPECT_EQ(call("QV_ContainerGetType", kPicture, "MAIN").text(), "PNGf");
    EXPECT_EQ(call("QV_ContainerGetType", kPicture, "FNAM").text(), "image:a.png");
    EXPECT_EQ(call("QV_ContainerGetType", kPicture, "SIZE").text(), "640\r480");
    const auto picture = call("QV_ContainerGetType", kPicture, "PNGf");
    // The stream that is taken out brings its name and size along, unchanged, including the
    // "image:" prefix.
    for (const auto* type : {"FNAM", "SIZE", "PNGf"})
        EXPECT_EQ(picture.stream(type), *kPicture.find(type));

    const auto gzip = OutputOf("gzip", kContent);
    // Without an FNAM stream, the type asked for serves as the name.
    const auto unnamed = call("QV_ContainerGetType", Container{{"ZLIB", gzip}}, "ZLIB");
    EXPECT_EQ(unnamed.stream("FNAM"), "ZLIB");
    EXPECT_EQ(unnamed.stream("ZLIB"), gzip);

    // Asking for a type that the container lacks is no error, and "PNG" does not match "PNGf".
    for (const auto* absent : {"FILE", "PNG"})
        EXPECT_THAT(call("QV_ContainerGetType", kPicture, absent), AllOf(Succeeds(), HasNoResult()));
    EXPECT_THAT(call("QV_ContainerGetType", Container{{"SIZE", "x"}}, "SIZE"), Not(Succeeds()));
}

TEST_F(ContainerFunctions, ExchangeFilesWithGzip)
{
    const auto ours = call("QV_Gzip", kPicture);
    EXPECT_EQ(ours.stream("FNAM"), "a.png.gz");
    EXPECT_EQ(OutputOf("gzip -d", ours.stream("FILE")), kContent);
    EXPECT_EQ(call("QV_Gzip", "text", "given").stream("FNAM"), "given");

    const auto theirs = OutputOf("gzip", "text");
    // Just the lower-case ending .gz is cut off, and once. A name passed by the caller is used as
    // it stands, even when it ends in .gz.
    for (const auto& [name, expanded_name] : {std::pair{"a.tar.gz", "a.tar"}, {"A.GZ", "A.GZ"}}) {
        const auto expanded = call("QV_UnGzip", FileContainer(name, theirs));
        EXPECT_EQ(expanded.stream("FNAM"), expanded_name);
        EXPECT_EQ(expanded.stream("FILE"), "text");
    }
    EXPECT_EQ(call("QV_UnGzip", FileContainer("a", theirs), "given.gz").stream("FNAM"), "given.gz");
    EXPECT_EQ(call("QV_UnGzip", Container{{"FILE", theirs}}).text(), "text");

    // The picture's content is no gzip data; the code equals zlib's Z_DATA_ERROR.
    EXPECT_THAT(call("QV_UnGzip", kPicture), FailsWith(-3));
    for (const auto* function : {"QV_Gzip", "QV_UnGzip"})
        EXPECT_THAT(call(function, ""), AllOf(Succeeds(), HasNoResult()));
}

} // namespace
} // namespace quilvane::test
