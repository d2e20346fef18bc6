/*
 * Fills in the readings of a value when it is built: a number gets its text, a text gets its
 * number, and a container gets its file name as text. Readings without a source keep their
 * defaults.
 */
#include "StandIn/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace host {

namespace {

/// Sixteen significant digits, no exponent and no zero before the point: 0.5 is ".5".
Text AsText(double number)
{
    if (!std::isfinite(number))
        return Text("?");
    char digits[400];
    // Rounding to sixteen digits and reading the result back drops binary noise: 0.1 + 0.2 prints
    // as ".3", not as ".30000000000000004".
    std::from_chars(digits, std::to_chars(digits, std::end(digits), number, std::chars_format::general, 16).ptr,
                    number);
    std::string text(digits, std::to_chars(digits, std::end(digits), std::abs(number), std::chars_format::fixed).ptr);
    if (text.starts_with("0."))
        text.erase(0, 1);
    return Text(number < 0 ? '-' + text : text);
}

/// The number that the text begins with, or 0.
double AsNumber(const Text& text)
{
    std::string digits;
    // Stops at the first character that no number contains, so "12 kg" gives 12. If nothing can be
    // parsed, the 0 stays.
    for (const char16_t unit : text.units().substr(0, 400)) {
        if (std::u16string_view(u"0123456789.+-eE").find(unit) == std::u16string_view::npos)
            break;
        digits += static_cast<char>(unit);
    }
    double number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

} // namespace

std::int32_t Number::whole() const
{
    using Limits = std::numeric_limits<std::int32_t>;
    // Converting a double out of range is undefined, hence the clamp; NaN would pass through it
    // and is caught first.
    return std::isnan(value) ? 0 : static_cast<std::int32_t>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

const std::string* Container::find(std::string_view type) const
{
    const auto stream = std::ranges::find(streams, type, &Stream::type);
    return stream == streams.end() ? nullptr : stream->bytes.get();
}

// The number is read from the member `text`, which is declared earlier and so already filled;
// `content` has been moved from.
Value::Value(Text content, fmx::NativeType native_type)
    : type(native_type), text(std::move(content)), number(AsNumber(text))
{
}

Value::Value(double content, fmx::NativeType native_type) : type(native_type), text(AsText(content)), number(content) {}

Value::Value(Container content) : type(fmx::NativeType::kContainer), container(std::move(content))
{
    if (const auto* name = container.find("FNAM"))
        text = Text(*name);
}

} // namespace host
