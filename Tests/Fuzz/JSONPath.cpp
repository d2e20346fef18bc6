// Paths into a JSON document, whose numbers must come back exactly as they were written.

#include "Bridge/QVHostHelpers.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto path = input.until('\n');
    const std::string json(input.rest());

    JSONArraySize(json, std::string(path));
    std::optional<QVJSON> document;
    try {
        document.emplace(json);
    } catch (const QVJSON_Exception&) {
        return 0;
    } catch (const std::bad_alloc&) { // Nesting deeper than the stack allows.
        return 0;
    }
    Query(*document, path);

    // The whole document, written again, is the one that was read.
    const auto original = Parsed(json);
    const auto root = Query(*document, "$");
    Expect(original && root && json_equal(original.get(), Parsed(*root).get()));
    return 0;
}
