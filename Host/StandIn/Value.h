#pragma once

#include "StandIn/Text.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Number : fmx::FixPt {
    explicit Number(double initial = 0) : value(initial) {}

    /// The whole part, or the nearest value that fits.
    std::int32_t whole() const;

    double value;
};

struct Quad : fmx::QuadChar {
    explicit Quad(std::string four = std::string(4, '\0')) : characters(std::move(four)) {}

    std::string characters;
};

/// Immutable; copies share their bytes.
struct Stream {
    Stream(std::string stream_type, std::string content)
        : type(std::move(stream_type)), bytes(std::make_shared<const std::string>(std::move(content)))
    {
    }

    std::string type;
    std::shared_ptr<const std::string> bytes;
};

/// "FNAM" holds the file name in UTF-8; "SIZE" holds the width and the height as big-endian 16-bit numbers.
struct Container : fmx::BinaryData {
    Container() = default;
    Container(std::initializer_list<Stream> initial) : streams(initial) {}

    /// The bytes of the first stream of that type, or null.
    const std::string* find(std::string_view type) const;

    std::vector<Stream> streams;
};

/// A value of any type, with the text, number and container that it reads as.
struct Value : fmx::Data {
    Value() = default;
    explicit Value(Text content, fmx::NativeType native_type = fmx::NativeType::kText);
    explicit Value(double content, fmx::NativeType native_type = fmx::NativeType::kNumber);
    explicit Value(Container content);

    fmx::NativeType type = fmx::NativeType::kInvalid;
    Text text;
    Number number;
    Container container;
};

struct Values : fmx::DataVect {
    explicit Values(std::vector<Value> initial = {}) : items(std::move(initial)) {}

    std::vector<Value> items;
};

} // namespace host
