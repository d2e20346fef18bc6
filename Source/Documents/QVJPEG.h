#pragma once

#include "Bridge/QVImage.h"

#include <memory>
#include <optional>

namespace quilvane {

struct QVPictureSize {
    int width = 0;
    int height = 0;
};

/// The size that a JPEG's frame header gives, or nothing when the bytes hold no frame header that reads. Reads no
/// further than that header. Throws kJPEGDecompressorError when no decoder can be started.
std::optional<QVPictureSize> JPEGFrameSize(ByteView bytes);

/// A JPEG picture that can be encoded again at another quality and size.
///
/// Before recompress(), `width` and `height` are the size asked for, where a value below 1 asks for nothing; afterwards
/// they are the new picture's. The decoder scales in eighths, so that is the largest such size within the one asked
/// for.
class QVJPEG : public QVImage {
public:
    static constexpr int kDefaultQuality = 75;

    using QVImage::QVImage;

    std::string get_type() const override { return "JPEG"; }

    /// The quality, brought within 1 to 100.
    void set_compression_level(int level);
    /// A factor on the size asked for, brought within 1/8 to 2; 0 for none.
    void set_scaling(double factor);

    /// Throws one of the JPEG error codes, or std::bad_alloc for a picture that is too large to hold.
    void recompress();

private:
    using Pixels = std::unique_ptr<unsigned char[]>;

    void read_header();
    void adjust_dimensions(int jpeg_width, int jpeg_height);
    Pixels decompress();
    void compress(Pixels pixels);

    double scaling_ = 0;
    int quality_ = kDefaultQuality;
    int pixel_format_ = 0;
    int subsampling_ = 0;
};

} // namespace quilvane
