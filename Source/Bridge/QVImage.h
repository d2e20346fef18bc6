#pragma once

#include "Core/QVBytes.h"

#include <string>
#include <utility>

namespace quilvane {

/// An encoded picture that is to become a container.
class QVImage {
public:
    QVImage(Bytes encoded, int pixels_wide, int pixels_high)
        : bytes(std::move(encoded)), width(pixels_wide), height(pixels_high)
    {
    }
    virtual ~QVImage() = default;

    /// The type of the stream that holds such a picture.
    virtual std::string get_type() const = 0;

    Bytes bytes;
    int width;
    int height;
};

} // namespace quilvane
