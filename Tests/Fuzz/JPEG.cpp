// JPEG pictures from outside, encoded again at a quality and a size. What comes out must decode to the size that
// recompress() tells, which is the original scaled by one of the decoder's factors, the largest that fits the size
// asked for; a grey picture stays grey.

#include "Core/QVError.h"
#include "Documents/QVJPEG.h"
#include "FuzzInput.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

struct Header {
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
};

/// As libturbojpeg reads it, or nothing for bytes that it cannot.
std::optional<Header> HeaderOf(ByteView bytes)
{
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    Header header;
    if (tjDecompressHeader3(decoder.get(), AsUnsigned(bytes.data()), bytes.size(), &header.width, &header.height,
                            &header.subsampling, &header.colour_space) != 0 ||
        header.width <= 0)
        return {};
    return header;
}

bool Decodes(ByteView bytes, const Header& header)
{
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    const auto pixels = std::make_unique<unsigned char[]>(std::size_t{1} * header.width * header.height * 4);
    // Print colours convert to no other channels.
    const bool print = header.colour_space == TJCS_CMYK || header.colour_space == TJCS_YCCK;
    return tjDecompress2(decoder.get(), AsUnsigned(bytes.data()), bytes.size(), pixels.get(), header.width, 0,
                         header.height, print ? TJPF_CMYK : TJPF_RGBX, TJFLAG_STOPONWARNING) == 0;
}

/// The box that the size asked for makes, before scaling: a side below 1 follows the other, or the original.
std::pair<double, double> Box(int width, int height, const Header& original)
{
    if (width < 1 && height < 1)
        return {original.width, original.height};
    if (height < 1)
        return {width, std::ceil(static_cast<double>(original.height) * width / original.width)};
    if (width < 1)
        return {std::ceil(static_cast<double>(original.width) * height / original.height), height};
    return {width, height};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const int quality = input.byte() - 20;
    const bool by_factor = input.byte() % 2 == 0;
    const double factor = input.pick({0.0, 0.01, 0.125, 0.3, 0.5, 0.99, 1.0, 1.5, 2.0, 7.0});
    const int width = input.byte() * 4 - 8, height = input.byte() * 4 - 8;
    const ByteView bytes(input.rest().data(), input.rest().size());

    // A header of a few bytes can claim gigabytes of pixels, which the plug-in may hold but the fuzzer may not.
    const auto original = HeaderOf(bytes);
    const auto frame = JPEGFrameSize(bytes);
    Expect(frame.has_value() == (original && original->height > 0));
    Expect(!frame || (frame->width == original->width && frame->height == original->height));
    if (original && std::uint64_t{1} * original->width * original->height > (1u << 24))
        return 0;

    QVJPEG jpeg(Bytes(bytes.begin(), bytes.end()), -1, -1);
    jpeg.set_compression_level(quality);
    if (by_factor) {
        jpeg.set_scaling(factor);
    } else {
        jpeg.width = width;
        jpeg.height = height;
    }
    try {
        jpeg.recompress();
    } catch (const QVPlugin_Exception&) {
        return 0;
    }
    Expect(original.has_value());

    const auto made = HeaderOf(jpeg.bytes);
    Expect(made && made->width == jpeg.width && made->height == jpeg.height && Decodes(jpeg.bytes, *made));
    Expect(made->subsampling == original->subsampling);
    Expect((made->colour_space == TJCS_GRAY) == (original->colour_space == TJCS_GRAY));

    auto [box_width, box_height] = by_factor ? Box(0, 0, *original) : Box(width, height, *original);
    if (by_factor && factor != 0) {
        const auto bounded = std::clamp(factor, 0.125, 2.0);
        box_width = std::ceil(box_width * bounded);
        box_height = std::ceil(box_height * bounded);
    }
    int count = 0;
    const auto* factors = tjGetScalingFactors(&count);
    bool seen = false;
    for (const auto scaling : std::span(factors, count)) {
        const int scaled_width = TJSCALED(original->width, scaling),
                  scaled_height = TJSCALED(original->height, scaling);
        if (scaled_width == made->width && scaled_height == made->height) {
            seen = true;
            break;
        }
        // No larger factor may fit the box.
        Expect(scaled_width > box_width || scaled_height > box_height);
    }
    Expect(seen && made->width <= box_width && made->height <= box_height);
    return 0;
}
