// The scan of a calculation for the names of its variables.

#include "Core/QVScriptVariables.h"
#include "FuzzInput.h"

#include <stdexcept>

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

constexpr std::wstring_view kTerminators = L" ;+-=*/&^<>\t\r[]()≠≤≥,";

/// ASCII as it is, and the other bytes as the characters beyond it that matter most.
std::wstring Calculation(std::string_view bytes)
{
    constexpr std::wstring_view kOthers = L"≠≤≥¶é\U0001F600";
    std::wstring calculation;
    for (const char byte : bytes)
        calculation += byte >= 0 ? static_cast<wchar_t>(byte) : kOthers[(byte & 0x7F) % kOthers.size()];
    return calculation;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::wstring_view prefixes = input.pick({L"$", L"@", L"$@", L"", L"#$"});
    const auto calculation = Calculation(input.rest());
    try {
        for (const auto& name : ScriptVariablesIn(calculation, prefixes).values) {
            Expect(!name.empty() && prefixes.find(name.front()) != prefixes.npos);
            Expect(name.front() == L'$' || name.front() == L'@');
            Expect(name.find_first_of(kTerminators) == name.npos && calculation.find(name) != calculation.npos);
        }
    } catch (const std::out_of_range&) {
        Expect(calculation.ends_with(L'/'));
    }
    return 0;
}
