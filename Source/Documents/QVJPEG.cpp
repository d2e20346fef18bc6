/*
 * Re-encodes a JPEG in memory at another quality and size, and reads a JPEG's frame size. Both
 * start from ReadHeader(). Recompression then fits the size asked for to a scale that the decoder
 * offers, decodes straight to that size and encodes the pixels. Decoding must come first, because
 * it sets the dimensions, pixel format and subsampling that the encoder reads from the object.
 */
#include "Documents/QVJPEG.h"

#include "Core/QVError.h"
#include "Core/QVMemory.h"
#include "Core/QVOwned.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace quilvane {

namespace {

using Codec = Owned<void, tjDestroy>;

// Asks TurboJPEG for its last message without a handle, so it also serves when none could be
// opened, or when the one that failed is already closed, as after ReadHeader().
void Require(bool succeeded, short code)
{
    if (!succeeded)
        throw QVPlugin_Exception(tjGetErrorStr2(nullptr), code);
}

Codec Opened(tjhandle handle, short failure)
{
    Require(handle != nullptr, failure);
    return Codec(handle);
}

// CMYK and YCCK pictures stay in four channels because TurboJPEG does not convert them to RGB. The
// result also sets the bytes per pixel of the buffer and the layout that the encoder is told.
int PixelFormatFor(int colour_space)
{
    switch (colour_space) {
    case TJCS_GRAY:
        return TJPF_GRAY;
    case TJCS_CMYK:
    case TJCS_YCCK:
        return TJPF_CMYK;
    default:
        return TJPF_RGB;
    }
}

struct Header {
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
};

/// Nothing for bytes without a frame header that reads. Tables without a picture read too, but with no size.
std::optional<Header> ReadHeader(ByteView bytes)
{
    const auto decoder = Opened(tjInitDecompress(), kJPEGDecompressorError);
    Header header;
    const int answer = tjDecompressHeader3(decoder.get(), AsUnsigned(bytes.data()), bytes.size(), &header.width,
                                           &header.height, &header.subsampling, &header.colour_space);
    if (answer != 0 || header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return header;
}

/// A header of a few bytes can claim 16 GiB. The system may grant that much, and then kill the host for using it.
std::size_t PixelBufferSize(int width, int height, int pixel_format)
{
    // The leading 64-bit factor keeps the product from overflowing int: 40000 x 30000 in CMYK is
    // 4,800,000,000 bytes, which is beyond 32 bits and so refused.
    const auto size = std::uint64_t{1} * width * height * tjPixelSize[pixel_format];
    if (!std::in_range<std::uint32_t>(size))
        throw std::bad_alloc();
    return size;
}

} // namespace

std::optional<QVPictureSize> JPEGFrameSize(ByteView bytes)
{
    const auto header = ReadHeader(bytes);
    if (!header)
        return std::nullopt;
    return QVPictureSize{header->width, header->height};
}

void QVJPEG::set_compression_level(int level)
{
    quality_ = std::clamp(level, 1, 100);
}

void QVJPEG::set_scaling(double factor)
{
    // Zero is tested first, since the clamp would turn it into 1/8.
    scaling_ = factor == 0 ? 0 : std::clamp(factor, 0.125, 2.0);
}

void QVJPEG::recompress()
{
    compress(decompress());
}

void QVJPEG::read_header()
{
    if (bytes.empty())
        throw QVPlugin_Exception(kNoImageDataError);

    const auto header = ReadHeader(bytes);
    Require(header.has_value(), kJPEGHeaderError);

    subsampling_ = header->subsampling;
    pixel_format_ = PixelFormatFor(header->colour_space);
    PixelBufferSize(header->width, header->height, pixel_format_); // A progressive picture is held whole, at any scale.
    adjust_dimensions(header->width, header->height);
}

// For a 1000 x 600 picture with only width 300 asked for, the box becomes 300 x 180; 3/8 gives 375
// x 225, which is too large, and 2/8 gives 250 x 150, which is taken. Throws when even the
// smallest scale exceeds the box.
void QVJPEG::adjust_dimensions(int jpeg_width, int jpeg_height)
{
    // Copied because the loop below overwrites `width` and `height` with each candidate.
    double box_width = width, box_height = height;
    if (width < 1 && height < 1) {
        box_width = jpeg_width;
        box_height = jpeg_height;
    } else if (height < 1) {
        box_height = std::ceil(jpeg_height * box_width / jpeg_width);
    } else if (width < 1) {
        box_width = std::ceil(jpeg_width * box_height / jpeg_height);
    }
    if (scaling_ != 0) {
        box_width = std::ceil(box_width * scaling_);
        box_height = std::ceil(box_height * scaling_);
    }

    int count = 0;
    const auto* largest_first = tjGetScalingFactors(&count);
    for (const auto factor : std::span(largest_first, count)) {
        width = TJSCALED(jpeg_width, factor);
        height = TJSCALED(jpeg_height, factor);
        if (width <= box_width && height <= box_height)
            return;
    }
    throw QVPlugin_Exception(kJPEGDecompressError);
}

QVJPEG::Pixels QVJPEG::decompress()
{
    read_header();
    const auto decoder = Opened(tjInitDecompress(), kJPEGDecompressorError);
    const auto size = PixelBufferSize(width, height, pixel_format_);
    auto pixels = std::make_unique_for_overwrite<unsigned char[]>(size);
    PreferHugePages(pixels.get(), size);
    // A warning fails the call anyway, and a picture of thousands of scans would only keep the thread busy.
    Require(tjDecompress2(decoder.get(), AsUnsigned(bytes.data()), bytes.size(), pixels.get(), width, 0, height,
                          pixel_format_, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0,
            kJPEGDecompressError);
    // Drops the compressed input before encoding starts; until compress() assigns `bytes`, the
    // picture exists only as pixels.
    bytes = Bytes();
    return pixels;
}

void QVJPEG::compress(Pixels pixels)
{
    const auto encoder = Opened(tjInitCompress(), kJPEGCompressorError);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int answer = tjCompress2(encoder.get(), pixels.get(), width, 0, height, pixel_format_, &buffer, &size,
                                   subsampling_, quality_, 0);
    // Takes ownership before the result is checked, so that a buffer allocated by a failed call is
    // released too.
    const Owned<unsigned char, tjFree> encoded(buffer);
    Require(answer == 0, kJPEGCompressError);
    // Frees the pixels before the copy below, which needs room of its own beside the encoder's
    // buffer.
    pixels.reset();
    bytes.assign(buffer, buffer + size);
}

} // namespace quilvane
