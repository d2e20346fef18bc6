// What is read of JSON text without parsing it: numbers and depth. jansson, which parses it, is the judge.

#include "Core/QVText.h"
#include "Documents/QVJSON.h"
#include "Documents/QVJSONText.h"
#include "FuzzInput.h"

#include <algorithm>

using namespace quilvane;
using quilvane::fuzz::Expect;

namespace {

/// How many arrays and objects the deepest value lies in.
std::size_t Depth(json_t* value)
{
    std::size_t deepest = 0;
    if (json_is_array(value)) {
        for (std::size_t i = 0; i < json_array_size(value); ++i)
            deepest = std::max(deepest, Depth(json_array_get(value, i)));
    } else if (json_is_object(value)) {
        for (auto* member = json_object_iter(value); member; member = json_object_iter_next(value, member))
            deepest = std::max(deepest, Depth(json_object_iter_value(member)));
    } else {
        return 0;
    }
    return deepest + 1;
}

JSONValue Parsed(std::string_view text, json_error_t& error)
{
    return JSONValue(json_loadb(text.data(), text.size(), JSON_DECODE_ANY, &error));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // jansson gets terminated strings from the plug-in.
    const auto text = BeforeFirstNUL(std::string_view(reinterpret_cast<const char*>(data), size));
    json_error_t error{};
    const auto value = Parsed(text, error);

    // A number for jansson is one here; one here is one for jansson too, unless it is too large for it.
    const bool blank = text.find_first_of(" \t\r\n") != text.npos;
    if (value && json_is_number(value.get()) && !blank)
        Expect(IsJSONNumber(text));
    if (IsJSONNumber(text))
        Expect(value ? json_is_number(value.get()) : json_error_code(&error) == json_error_numeric_overflow);

    if (value)
        Expect(JSONDepth(text) == Depth(value.get()));

    std::size_t replaced = 0;
    Expect(ReplaceJSONNumbers(text, [&](std::string_view number) {
               Expect(IsJSONNumber(number));
               ++replaced;
               return std::string(number);
           }) == text);
    if (value && json_is_number(value.get()))
        Expect(replaced == 1);
    return 0;
}
