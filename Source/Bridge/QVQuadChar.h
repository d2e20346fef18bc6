#pragma once

#include <fmx/Wrappers.h>

#include <array>
#include <string>
#include <string_view>

namespace quilvane {

/// The four-character type of a container's stream.
class QVQuadChar {
public:
    /// Throws std::out_of_range unless `type` is four bytes long.
    explicit QVQuadChar(std::string_view type);
    /// The type of one of the container's streams.
    QVQuadChar(const fmx::BinaryData& container, int index);

    /// The form that the host's calls take.
    fmx::QuadCharUniquePtr get_type() const;
    /// As UTF-8 text, with the bytes read as Latin-1 and NULs left out.
    std::string as_string() const;

    bool is_type(std::string_view type) const { return type == std::string_view(quad_.data(), quad_.size()); }
    bool is_zlib() const { return is_type("ZLIB"); }
    bool is_jpeg() const { return is_type("JPEG"); }
    bool is_fork() const { return is_type("FORK"); }
    bool is_image() const;
    bool is_image_attribute() const { return is_type("DPI_") || is_type("FNAM") || is_type("SIZE"); }

private:
    std::array<char, 4> quad_;
};

} // namespace quilvane
