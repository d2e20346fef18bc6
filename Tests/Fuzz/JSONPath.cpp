// Paths into a JSON document, whose numbers must come back exactly as they were written.

#include "Bridge/QVHostHelpers.h"
#include "Core/QVText.h"
#include "Documents/QVJSON.h"
#include "FuzzInput.h"

#include <new>
#include <optional>

using namespace quilvane;
using quilvane::fuzz::Expect;
using quilvane::fuzz::FuzzInput;

namespace {

/// The text of the value at `path`, or nothing when there is none.
std::optional<std::string> Query(const QVJSON& document, std::string_view path)
{
    const fmx::DataUniquePtr result;
    try {
        document.json_path_query(path, *result);
    } catch (const QVJSON_Exception&) {
        return std::nullopt;
    }
    return DataAsUTF8String(*result);
}

JSONValue Parsed(const std::string& text)
{
    return JSONValue(json_loads(text.c_str(), JSON_DECODE_ANY, nullptr));
}

/// A member written from any text, as each type of value that the host may hold it as, is JSON, though its number
/// may be beyond what jansson reads.
void CheckMembers(const std::string& text)
{
    if (!IsValidUTF8(text) || text.find('\0') != text.npos)
        return;
    const fmx::DataUniquePtr value;
    for (const auto type : {fmx::NativeType::kText, fmx::NativeType::kNumber, fmx::NativeType::kTimestamp}) {
        value->SetAsText(*MakeText(text), *fmx::LocaleUniquePtr(fmx::Locale::Type::kSystem), type);
        const auto object = '{' + QVJSON::encode(text, *value, "") + '}';
        json_error_t error{};
        Expect(JSONValue(json_loads(object.c_str(), 0, &error)) ||
               json_error_code(&error) == json_error_numeric_overflow);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto path = input.until('\n');
    const std::string json(input.rest());

    CheckMembers(std::string(path));
    JSONArraySize(json, std::string(path));
    // After an index, so that it cannot belong to a name, an index without digits leads nowhere.
    Expect(JSONArraySize(json, std::string(path) + "[0][]") == 0);
    std::optional<QVJSON> document;
    try {
        document.emplace(json);
    } catch (const QVJSON_Exception&) {
        return 0;
    } catch (const std::bad_alloc&) { // Nesting deeper than the stack allows.
        return 0;
    }
    Query(*document, path);
    // An index without digits is malformed wherever it stands.
    Expect(!Query(*document, std::string(path) + "[]"));

    // The whole document, written again, is the one that was read.
    const auto original = Parsed(json);
    const auto root = Query(*document, "$");
    Expect(original && root && json_equal(original.get(), Parsed(*root).get()));
    return 0;
}
