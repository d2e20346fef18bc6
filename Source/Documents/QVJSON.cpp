#include "Documents/QVJSON.h"

#include "Bridge/QVHostHelpers.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVPlatform.h"
#include "Core/QVText.h"
#include "Documents/QVJSONText.h"

#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Query.h>

#include <algorithm>
#include <cstdlib>

namespace quilvane {

namespace {

/// jansson refuses anything deeper, and Poco gets the same limit.
constexpr std::size_t kDeepestNesting = JSON_PARSER_MAX_DEPTH;

/// Both libraries recurse to parse, write and release a document.
void RequireStackFor(std::string_view json)
{
    constexpr std::size_t kBytesPerLevel = 512;
    RequireStack(std::min(JSONDepth(json), kDeepestNesting) * kBytesPerLevel);
}

JSONValue Parse(const std::string& json)
{
    json_error_t error{};
    JSONValue value(json_loads(json.c_str(), 0, &error));
    if (value)
        return value;
    if (error.text[0] == '\0' || json_error_code(&error) == json_error_out_of_memory)
        throw std::bad_alloc();
    throw QVJSON_Exception(error);
}

std::string Dump(const json_t& value)
{
    const Owned<char, qv_free> text(Allocated(json_dumps(&value, JSON_ENCODE_ANY)));
    return text.get();
}

std::string Quoted(const std::string& text)
{
    const JSONValue string(json_string(text.c_str()));
    if (!string)
        throw QVJSON_Exception(kUnexpectedError);
    return Dump(*string);
}

/// The host's text of a number, date or time: bare if that makes a JSON number, and otherwise as a string.
std::string EncodeNumber(const fmx::Text& text)
{
    auto number = TextAsNumberString(text);
    if (number.empty())
        return "0";
    if (number.starts_with("-."))
        number.insert(1, 1, '0');
    return IsJSONNumber(number) ? number : Quoted(TextAsUTF8String(text));
}

std::string EncodeValue(const fmx::Data& value)
{
    using enum fmx::NativeType;
    switch (value.GetNativeType()) {
    case kText:
        return Quoted(DataAsUTF8String(value));
    case kNumber:
    case kDate:
    case kTime:
    case kTimestamp:
        return EncodeNumber(value.GetAsText());
    case kBoolean:
        return value.GetAsBoolean() ? "true" : "false";
    default:
        throw QVJSON_Exception(kJSONValueTypeError);
    }
}

/// The index may be written in any of C's three bases. One without digits, as in "[]", is malformed.
const json_t* ElementAt(const json_t* array, const std::string& index)
{
    char* end = nullptr;
    const long position = std::strtol(index.c_str(), &end, 0);
    const bool whole_number = end != index.c_str() && *end == '\0';
    return whole_number && position >= 0 ? json_array_get(array, position) : nullptr;
}

/// Null when the path is broken or leads to nothing. A "." or "[" that ends it is ignored.
const json_t* json_path_get(const json_t* value, std::string_view path)
{
    if (!path.starts_with('$'))
        return nullptr;
    path.remove_prefix(1);

    while (value && !path.empty() && path != "." && path != "[") {
        const char step = path.front();
        path.remove_prefix(1);
        if (step == '.') {
            const auto key = path.substr(0, path.find_first_of(".["));
            value = json_object_getn(value, key.data(), key.size());
            path.remove_prefix(key.size());
        } else if (const auto end = path.find(']'); step == '[' && end != path.npos) {
            value = ElementAt(value, std::string(path.substr(0, end)));
            path.remove_prefix(end + 1);
        } else {
            return nullptr;
        }
    }
    return value;
}

/// The length of the index in brackets, "[12]", that `text` begins with; 0 when it begins with none.
std::size_t IndexLength(std::string_view text)
{
    const auto end = text.find_first_not_of("0123456789", 1);
    return text.starts_with('[') && end > 1 && end != text.npos && text[end] == ']' ? end + 1 : 0;
}

/// Whether Poco reads every index of the path. A step's name ends at its first index, so "a[]" may name a member; after
/// that index Poco takes any others that it finds and skips whatever else stands there: "b[3][]" would be "b[3]".
bool ReadsEveryIndex(std::string_view path)
{
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find('.', start), path.size());
        auto step = path.substr(start, end - start);
        start = end + 1;

        auto index = step.find('[');
        while (index != step.npos && IndexLength(step.substr(index)) == 0)
            index = step.find('[', index + 1);
        if (index == step.npos)
            continue;
        step.remove_prefix(index);
        while (const auto length = IndexLength(step))
            step.remove_prefix(length);
        if (!step.empty())
            return false;
    }
    return true;
}

std::string Describe(const json_error_t& error)
{
    // The message quotes the input, and may end that quotation inside a character.
    std::string message = error.text;
    if (!IsValidUTF8(message))
        std::ranges::replace_if(
            message, [](unsigned char byte) { return byte >= 0x80; }, '?');
    return "Error: " + message + "\nLine: " + std::to_string(error.line) + "\nColumn: " + std::to_string(error.column) +
           "\nPosition: " + std::to_string(error.position) + '\n';
}

} // namespace

void ReleaseJSON(json_t* value)
{
    json_decref(value);
}

QVJSON_Exception::QVJSON_Exception(const json_error_t& parse_error) : QVJSON_Exception(kJSONParseError)
{
    description_ = Describe(parse_error);
}

QVJSON::QVJSON(const std::string& json)
{
    RequireStackFor(json);
    // Errors, their positions and the range of numbers are those of the text as it came.
    document_ = Parse(json);

    const auto indexed = ReplaceJSONNumbers(json, [&](std::string_view number) {
        numbers_.emplace_back(number);
        return std::to_string(numbers_.size() - 1);
    });
    if (!numbers_.empty()) {
        document_.reset();
        document_ = Parse(indexed);
    }
}

void QVJSON::json_path_query(std::string_view path, fmx::Data& result) const
{
    const auto* value = json_path_get(document_.get(), path);
    if (!value)
        throw QVJSON_Exception(kJSONPathNotFoundError);

    if (json_is_string(value))
        SetResult(std::string(json_string_value(value)), result);
    else if (json_is_boolean(value))
        SetResult(json_is_true(value) ? 1 : 0, result);
    else if (!json_is_null(value))
        SetResult(as_text(*value), result);
}

std::string QVJSON::as_text(const json_t& value) const
{
    return ReplaceJSONNumbers(Dump(value),
                              [&](std::string_view index) { return numbers_.at(std::stoul(std::string(index))); });
}

std::string QVJSON::encode(const std::string& key, const fmx::Data& value, std::string_view type)
{
    return encode(key) + (type == "null" ? "null" : EncodeValue(value));
}

std::string QVJSON::encode(const std::string& key)
{
    return Quoted(key) + ':';
}

std::size_t JSONArraySize(std::string_view json, const std::string& path)
try {
    RequireStackFor(json);
    Poco::JSON::Parser parser;
    parser.setDepth(kDeepestNesting);
    // Poco refuses a whole document for one number beyond 64 bits, and their values do not matter here.
    const auto document = parser.parse(ReplaceJSONNumbers(json, [](std::string_view) { return "0"; }));
    if (!ReadsEveryIndex(path))
        return 0;
    const auto array = Poco::JSON::Query(document).findArray(path);
    return array ? array->size() : 0;
} catch (const Poco::Exception& exception) {
    RecordError(exception.code());
    return 0;
}

} // namespace quilvane
