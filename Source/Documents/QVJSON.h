#pragma once

// Whatever parses JSON here throws std::bad_alloc for nesting that the calling thread's stack has no room for.

#include "Core/QVError.h"
#include "Core/QVOwned.h"

#include <fmx/Wrappers.h>
#include <jansson.h>

#include <string>
#include <string_view>
#include <vector>

namespace quilvane {

class QVJSON_Exception : public QVCoded_Exception {
public:
    explicit QVJSON_Exception(int code) : QVCoded_Exception("QVJSON_Exception", code) {}
    explicit QVJSON_Exception(const json_error_t& parse_error);

    /// What is wrong with a text that does not parse, and where. Empty for any other failure.
    const std::string& description() const { return description_; }

private:
    std::string description_;
};

/// json_decref is static, so a type cannot name it.
void ReleaseJSON(json_t* value);
using JSONValue = Owned<json_t, ReleaseJSON>;

/// A parsed array or object, whose numbers stay exactly as they were written.
class QVJSON {
public:
    explicit QVJSON(const std::string& json);

    /// Sets the result to the value at a path such as $.key[0]; a null sets none.
    void json_path_query(std::string_view path, fmx::Data& result) const;

    /// An object's member, without the braces: "key":value. The type "null" overrides the value.
    static std::string encode(const std::string& key, const fmx::Data& value, std::string_view type);
    /// The beginning of a member: "key":
    static std::string encode(const std::string& key);

private:
    std::string as_text(const json_t& value) const;

    /// jansson keeps no text with a number, so each number of the document is an index into `numbers_`.
    JSONValue document_;
    std::vector<std::string> numbers_;
};

/// The number of elements of the array at a path such as key[0].key, or 0 when the text has no array there. After the
/// first index of a step, anything but further indexes, such as the "[]" of key[0][], leads to no array.
std::size_t JSONArraySize(std::string_view json, const std::string& path);

} // namespace quilvane
