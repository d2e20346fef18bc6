/*
 * Checks the JPEG and container conversion functions against cjpeg, djpeg and PIL. Test pictures
 * are generated, sent through the plugin and decoded by those tools, so pixels and sizes are
 * compared with readers that share no code with the tests. Much attention goes to the SIZE stream:
 * how it is filled from a frame header, kept when present, and left out when a side does not fit.
 */
#include "Support/PluginTest.h"

#include <turbojpeg.h>

namespace quilvane::test {
namespace {

using testing::ElementsAre;

using JPEG = PluginTest;
using ConvertContainer = PluginTest;

std::string Picture(int width, int height, const std::string& options = "")
{
    // A PPM header, after which the pixels follow as three bytes each. The casts keep the low
    // byte, so the pixel at x 300, y 10 is 44, 10, 46.
    auto image = "P6 " + std::to_string(width) + ' ' + std::to_string(height) + " 255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image += {static_cast<char>(x), static_cast<char>(y), static_cast<char>(x * y / 64)};
    }
    return OutputOf("cjpeg -quality 90 " + options, image);
}

std::string SizeStream(int width, int height)
{
    // High byte first, as in the containers: 640 becomes 2 and 128. The casts drop everything
    // above eight bits.
    return {static_cast<char>(width >> 8), static_cast<char>(width), static_cast<char>(height >> 8),
            static_cast<char>(height)};
}

/// What PIL's Python code prints; `jpeg` is on its standard input.
std::string PIL(const std::string& code, std::string_view jpeg = {})
{
    return OutputOf("/usr/bin/python3 -c " + ShellQuoted("import sys, PIL.Image\n" + code), jpeg);
}

/// The width and the height on two lines, as QV_ContainerGetType gives a size: once as PIL reads them, once as djpeg.
std::pair<std::string, std::string> SizesRead(std::string_view jpeg)
{
    // The second line of djpeg's output is the size. For 400 by 300 the space becomes a carriage
    // return, and the newline turns into a NUL that the last tr deletes.
    return {PIL("print(*PIL.Image.open(sys.stdin.buffer).size, sep='\\r', end='')", jpeg),
            OutputOf("djpeg | sed -n 2p | tr ' \\n' '\\r\\0' | tr -d '\\0'", jpeg)};
}

TEST_F(JPEG, RecompressesAsDjpegAndCjpegDo)
{
    struct Case {
        std::string made_with;
        double quality, scale;
        std::string djpeg, cjpeg;
    };
    // Quality is held between 1 and 100, and scale between 1/8 and 2, with 0 for no scaling.
    // Between two steps the smaller is taken: 0.6 becomes 1/2 although 5/8 is nearer. A
    // progressive picture comes out as baseline, and the sampling and the grey of the original are
    // kept.
    const Case cases[] = {{"", 40, 0, "1/1", "-dct fast -quality 40"},
                          {"", 0, 0.6, "1/2", "-dct fast -quality 1"},
                          {"", 150, 3, "2/1", "-quality 100"},
                          {"-progressive", 75, 0.01, "1/8", "-dct fast"},
                          {"-sample 1x1", 75, 1, "1/1", "-dct fast -sample 1x1"},
                          {"-grayscale", 75, 0, "1/1", "-dct fast"}};
    for (const auto& [made_with, quality, scale, djpeg, cjpeg] : cases) {
        const auto jpeg = Picture(400, 300, made_with);
        const auto expected = OutputOf("djpeg -scale " + djpeg + " | cjpeg -baseline " + cjpeg + " | djpeg", jpeg);
        const auto outcome = call("QV_JPEGRecompress", FileContainer("é.jpg", jpeg), quality, scale);
        // Decoded pixels are compared, so the files themselves may differ. EXPECT_EQ would print
        // both pictures when they do not match.
        EXPECT_TRUE(OutputOf("djpeg", outcome.stream("JPEG")) == expected) << djpeg << ' ' << cjpeg;
        EXPECT_THAT(outcome.stream_types(), ElementsAre("FNAM", "SIZE", "JPEG"));
        EXPECT_EQ(outcome.stream("FNAM"), "é.jpg");
    }

    const auto tiny = call("QV_JPEGRecompress", FileContainer("a.jpg", Picture(2, 1)), 100);
    EXPECT_THAT(OutputOf("djpeg", tiny.stream("JPEG")), testing::StartsWith("P6\n2 1\n"));
}

TEST_F(JPEG, FitsTheSizeAskedFor)
{
    const auto jpeg = FileContainer("a.jpg", Picture(400, 300));
    // A side of 0 or less sets no limit. With both given, the picture keeps its proportions and
    // fits inside: 100 by 100 gives 100 by 75. Growth stops at twice the size, 800 by 600.
    const std::array<int, 4> cases[] = {
        {0, 0, 400, 300}, {100, 0, 100, 75}, {-1, 75, 100, 75}, {100, 100, 100, 75}, {0, 2'000'000'000, 800, 600}};
    for (const auto& [width, height, new_width, new_height] : cases)
        EXPECT_EQ(call("QV_JPEG_Recompress_Deprecated", jpeg, 75, width, height).stream("SIZE"),
                  SizeStream(new_width, new_height))
            << width << " by " << height;
    // The smallest scale, 1/8, still leaves 50 pixels of the 400, more than the 10 allowed.
    EXPECT_THAT(call("QV_JPEG_Recompress_Deprecated", jpeg, 75, 10, 2'000'000'000), FailsWith(15002));
}

TEST_F(JPEG, ASideOfMoreThan32767PixelsKeepsItsSize)
{
    // PIL makes the grey pictures.
    for (const int width : {32767, 32768, 40000, 65500}) {
        const auto jpeg =
            PIL("PIL.Image.new('L', (" + std::to_string(width) + ", 8), 128).save(sys.stdout.buffer, 'JPEG')");
        const auto recompressed = call("QV_JPEGRecompress", FileContainer("wide.jpg", jpeg));
        const auto size = call("QV_ContainerGetType", recompressed.container(), "SIZE").text();
        const auto [pil, djpeg] = SizesRead(recompressed.stream("JPEG"));
        EXPECT_EQ(size, pil);
        EXPECT_EQ(size, djpeg);
    }
}

TEST_F(JPEG, KeepsTheFourChannelsOfPrintColours)
{
    // cjpeg cannot make such a picture.
    std::vector<unsigned char> pixels;
    for (int pixel = 0; pixel < 16 * 16; ++pixel)
        pixels.insert(pixels.end(), {250, 130, 20, 180});
    std::string ycck(4096, '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(ycck.data());
    unsigned long size = ycck.size();
    const auto encoder = tjInitCompress();
    // On entry size is the room in the buffer, on return the length of the JPEG, to which the
    // string is then cut. TJFLAG_NOREALLOC makes the library write into the string's own memory
    // instead of allocating another buffer.
    tjCompress2(encoder, pixels.data(), 16, 0, 16, TJPF_CMYK, &buffer, &size, TJSAMP_444, 100, TJFLAG_NOREALLOC);
    tjDestroy(encoder);
    ycck.resize(size);
    auto cmyk = ycck;
    // After the five letters come a version and two flag fields of two bytes each, so the
    // transform is at offset 11. At 0 the same samples are read as plain CMYK, which gives other
    // colours; hence each picture is compared with its own original.
    cmyk.at(cmyk.find("Adobe") + 11) = 0; // The marker's colour transform.

    for (const auto& jpeg : {ycck, cmyk}) {
        const auto recompressed = call("QV_JPEGRecompress", FileContainer("a.jpg", jpeg), 100).stream("JPEG");
        EXPECT_THAT(RunCommand("djpeg -verbose", recompressed).err, testing::HasSubstr("components=4"));
        // The last three bytes are the last pixel. The mask undoes a signed char, and the
        // tolerance of 3 allows for the loss of compressing again.
        const auto before = OutputOf("djpeg | tail -c 3", jpeg), after = OutputOf("djpeg | tail -c 3", recompressed);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(before.at(channel) & 0xFF, after.at(channel) & 0xFF, 3);
    }
}

TEST_F(JPEG, BadInputGivesACodeAndNoResult)
{
    const auto jpeg = Picture(400, 300);
    const auto claiming = [&](int side) {
        // Five bytes from the marker, past its length and the sample precision, stand the height
        // and the width. They are equal here, so their order does not matter.
        return std::string(jpeg).replace(jpeg.find("\xFF\xC0") + 5, 4, SizeStream(side, side));
    };
    // Data without a readable header gives 15000, while a picture cut in half has a good header
    // and fails later, with 15002. The claimed sides fail on their size, although the file is
    // small. A missing picture and a missing name share code 10.
    const std::pair<Container, int> cases[] = {{FileContainer("a.jpg", "plain text"), 15000},
                                               {FileContainer("a.jpg", "\xFF\xD8\xFF\xD9"), 15000},
                                               {FileContainer("a.jpg", jpeg.substr(0, jpeg.size() / 2)), 15002},
                                               {FileContainer("a.jpg", claiming(65500)), 7},
                                               {FileContainer("a.jpg", claiming(20000)), 7},
                                               {{{"FNAM", "a.jpg"}}, 10},
                                               {{{"JPEG", jpeg}}, 10}};
    for (const auto& [container, error] : cases)
        EXPECT_THAT(call("QV_JPEGRecompress", container, 75, 2), AllOf(FailsWith(error), HasNoResult()));
    EXPECT_THAT(call("QV_JPEGRecompress", ""), AllOf(Succeeds(), HasNoResult()));
}

TEST_F(ConvertContainer, FramesTheSameBytesAnew)
{
    const auto picture = call("QV_ConvertContainer", FileContainer("a.png", "bytes"), "PNGf", 640, 480);
    EXPECT_THAT(picture.stream_types(), ElementsAre("FNAM", "SIZE", "PNGf"));
    EXPECT_EQ(picture.stream("SIZE"), SizeStream(640, 480));
    // The size is not carried over from the source: converted without one, the picture loses its
    // SIZE stream.
    EXPECT_THAT(call("QV_ConvertContainer", picture.container(), "PDF ").stream_types(), ElementsAre("FNAM", "PDF "));

    // The type ZLIB compresses the content, and leaving the type out expands it again into FILE.
    const auto compressed = call("QV_ConvertContainer", picture.container(), "ZLIB");
    EXPECT_EQ(OutputOf("gzip -d", compressed.stream("ZLIB")), "bytes");
    EXPECT_EQ(call("QV_ConvertContainer", compressed.container()).stream("FILE"), "bytes");

    EXPECT_THAT(call("QV_ConvertContainer", "text"), AllOf(FailsWith(413), HasNoResult()));
    // A type needs four characters, which is why PDF above is written with a space.
    EXPECT_THAT(call("QV_ConvertContainer", picture.container(), "PNG"), AllOf(FailsWith(-1), HasNoResult()));
}

TEST_F(ConvertContainer, AStreamTakenOutWithoutASizeGetsTheFrameHeadersOrNone)
{
    // A picture without a size, as QV_ConvertContainer makes it when it is given none.
    const auto taken_out = [](const std::string& type, const std::string& bytes) {
        const auto unsized = call("QV_ConvertContainer", FileContainer("pic", bytes), type);
        return call("QV_ContainerGetType", unsized.container(), type);
    };
    const auto jpeg = PIL("PIL.Image.new('RGB', (40, 30), 'red').save(sys.stdout.buffer, 'JPEG')");
    // A baseline, a progressive and a grey picture, whose frame headers differ in marker or number
    // of components. The last is also wider than a signed 16-bit number can say.
    for (const auto& picture : {jpeg, Picture(37, 700, "-progressive"), Picture(65500, 1, "-grayscale")}) {
        const auto taken = taken_out("JPEG", picture);
        EXPECT_THAT(taken.stream_types(), ElementsAre("FNAM", "SIZE", "JPEG"));
        const auto size = call("QV_ContainerGetType", taken.container(), "SIZE").text();
        const auto [pil, djpeg] = SizesRead(picture);
        EXPECT_EQ(size, pil);
        EXPECT_EQ(size, djpeg);
    }

    // Bytes without a frame header that reads, and pictures of other types, get no size at all.
    const std::pair<std::string, std::string> unread[] = {
        {"JPEG", "plain text"},
        {"JPEG", "\xFF\xD8\xFF\xD9"},
        {"JPEG", jpeg.substr(0, jpeg.find("\xFF\xC0"))},
        {"PNGf", PIL("PIL.Image.new('RGB', (40, 30)).save(sys.stdout.buffer, 'PNG')")}};
    for (const auto& [type, bytes] : unread) {
        const auto taken = taken_out(type, bytes);
        EXPECT_THAT(taken, Succeeds());
        EXPECT_THAT(taken.stream_types(), ElementsAre("FNAM", type)) << bytes.size() << " bytes";
    }

    // A size that the container has is the one kept.
    const Container sized{{"FNAM", "a.jpg"}, {"SIZE", SizeStream(640, 480)}, {"JPEG", jpeg}};
    EXPECT_EQ(call("QV_ContainerGetType", sized, "JPEG").stream("SIZE"), SizeStream(640, 480));
}

TEST_F(ConvertContainer, StoresEverySideThatSixteenBitsHold)
{
    const auto file = FileContainer("a.png", "bytes");
    // Zero is stored like any other side, and 65535 is the largest that fits.
    for (const auto& [width, height] : {std::pair{0, 0}, {40000, 8}, {65535, 65535}}) {
        const auto picture = call("QV_ConvertContainer", file, "PNGf", width, height);
        EXPECT_EQ(call("QV_ContainerGetType", picture.container(), "SIZE").text(),
                  std::to_string(width) + '\r' + std::to_string(height));
        // A stream taken out of the container keeps the size.
        const auto stream = call("QV_ContainerGetType", picture.container(), "PNGf");
        EXPECT_EQ(stream.stream("SIZE"), picture.stream("SIZE"));
    }
    // A side that the host's 16 bits cannot hold leaves the size out, as -1 does.
    for (const auto& [width, height] : {std::pair{70000, 8}, {8, 65536}, {-5, 8}, {-1, 8}}) {
        const auto picture = call("QV_ConvertContainer", file, "PNGf", width, height);
        EXPECT_THAT(picture, Succeeds());
        EXPECT_THAT(picture.stream_types(), ElementsAre("FNAM", "PNGf")) << width << " by " << height;
    }
}

} // namespace
} // namespace quilvane::test
