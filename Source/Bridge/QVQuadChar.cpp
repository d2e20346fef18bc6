#include "Bridge/QVQuadChar.h"

#include "Core/QVTextEncoding.h"

#include <algorithm>
#include <stdexcept>

namespace quilvane {

QVQuadChar::QVQuadChar(std::string_view type)
{
    if (type.size() != quad_.size())
        throw std::out_of_range("Type must be exactly 4 characters long");
    std::ranges::copy(type, quad_.begin());
}

QVQuadChar::QVQuadChar(const fmx::BinaryData& container, int index)
{
    const fmx::QuadCharUniquePtr owner;
    auto& type = *owner;
    container.GetType(index, type);
    quad_ = {type[0], type[1], type[2], type[3]};
}

fmx::QuadCharUniquePtr QVQuadChar::get_type() const
{
    return {quad_[0], quad_[1], quad_[2], quad_[3]};
}

std::string QVQuadChar::as_string() const
{
    auto text = ConvertTextToUTF8(quad_, "ISO-8859-1");
    std::erase(text, '\0');
    return text;
}

bool QVQuadChar::is_image() const
{
    constexpr std::string_view kImageTypes[] = {"JPEG", "GIFf", "EPS ", "META", "PNGf", "BMPf", "PDF "};
    return std::ranges::any_of(kImageTypes, [this](auto type) { return is_type(type); });
}

} // namespace quilvane
