#pragma once

#include "fmx/Wrappers.h"

#include <memory>
#include <string>
#include <string_view>

namespace host {

/// Immutable UTF-16 text; copies share their units. Whatever is not Unicode converts to U+FFFD.
class Text : public fmx::Text {
public:
    Text() = default;
    explicit Text(std::string_view utf8);
    explicit Text(std::u16string_view units);
    explicit Text(std::wstring_view units_or_code_points);

    std::u16string_view units() const { return {storage_.get(), size_}; }
    std::string utf8() const;
    /// Needs room for three bytes per unit. Gives the number of bytes written.
    std::size_t write_utf8(char* buffer) const;

    friend Text operator+(const Text& left, const Text& right);

private:
    char16_t* allocate(std::size_t capacity);

    std::shared_ptr<char16_t[]> storage_;
    std::size_t size_ = 0;
};

} // namespace host
