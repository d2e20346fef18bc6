#include "Core/QVRegularExpression.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace quilvane::test {

int compilations = 0;

// The linker sends Core's calls of pcre2_compile here (see --wrap in Tests/CMakeLists.txt).
pcre2_code* CompileAsUsual(PCRE2_SPTR, PCRE2_SIZE, std::uint32_t, int*, PCRE2_SIZE*,
                           pcre2_compile_context*) asm("__real_pcre2_compile_8");
pcre2_code* CountCompilation(PCRE2_SPTR, PCRE2_SIZE, std::uint32_t, int*, PCRE2_SIZE*,
                             pcre2_compile_context*) asm("__wrap_pcre2_compile_8");

pcre2_code* CountCompilation(PCRE2_SPTR expression, PCRE2_SIZE length, std::uint32_t options, int* error,
                             PCRE2_SIZE* offset, pcre2_compile_context* context)
{
    ++compilations;
    return CompileAsUsual(expression, length, options, error, offset, context);
}

namespace {

TEST(RegularExpression, CompilesTheExpressionOnceForAllTheValues)
{
    std::string lines, numbers, replaced;
    for (int line = 0; line < 2000; ++line) {
        lines += "line " + std::to_string(line) + '\r';
        numbers += std::to_string(line) + '\r';
        replaced += "line #\r";
    }
    const std::tuple<const char*, std::optional<std::string_view>, std::string> calls[] = {
        {"v", std::nullopt, numbers},
        {"vg", "#", replaced},
        {"g", "#", replaced},
    };
    for (const auto& [options, replacement, expected] : calls) {
        compilations = 0;
        EXPECT_EQ(regular_expression(lines, "[0-9]+", options, replacement), expected) << options;
        EXPECT_EQ(compilations, 1) << options;
    }
}

} // namespace
} // namespace quilvane::test
