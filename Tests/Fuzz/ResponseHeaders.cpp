// The values of one header among those that a server sent, as a calculation asks for them by name.

#include "Core/QVText.h"
#include "FuzzInput.h"
#include "Network/QVTransferSettings.h"

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

/// The found text ends with `last`, which is all of it or the last of its lines.
bool EndsWithValue(std::string_view found, std::string_view last)
{
    return found.ends_with(last) && (found.size() == last.size() || found[found.size() - last.size() - 1] == '\r');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A name, a value, the blanks between them, and the headers before the line that they make.
    FuzzInput input(data, size);
    const auto name = std::string(input.until('\0'));
    const auto value = std::string(Trimmed(input.until('\0'), " \t"));
    const auto blanks = std::string(input.byte() % 4, input.byte() % 2 ? ' ' : '\t');
    const auto before = std::string(input.rest());
    ResponseHeaderValues(before, name);

    if (name.find_first_of(":\r\n") != name.npos || value.find_first_of("\r\n") != value.npos)
        return 0;
    // Sent last, the line gives the last value, without the blanks after its colon.
    const auto line = name + ':' + blanks + value;
    const auto headers = before + "\r\n" + line + "\r\n";
    Expect(EndsWithValue(ResponseHeaderValues(headers, name), value));
    // Asked for in another case, it comes whole.
    const auto other = ToUpper(name) != name ? ToUpper(name) : ToLower(name);
    if (other != name)
        Expect(EndsWithValue(ResponseHeaderValues(headers, other), line));
    return 0;
}
