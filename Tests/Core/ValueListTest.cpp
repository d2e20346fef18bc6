#include "Core/QVValueList.h"

#include "Support/Machine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <charconv>
#include <random>

namespace quilvane::test {

int numbers_read = 0;

// The linker sends Core's calls of std::from_chars for long double here (see --wrap in Tests/CMakeLists.txt).
std::from_chars_result ReadAsUsual(const char*, const char*, long double&,
                                   std::chars_format) asm("__real__ZSt10from_charsPKcS0_ReSt12chars_format");
std::from_chars_result CountRead(const char*, const char*, long double&,
                                 std::chars_format) asm("__wrap__ZSt10from_charsPKcS0_ReSt12chars_format");

std::from_chars_result CountRead(const char* first, const char* last, long double& number, std::chars_format format)
{
    ++numbers_read;
    return ReadAsUsual(first, last, number, format);
}

namespace {

using List = QVValueList<std::string>;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(ValueList, SplitsWithOrWithoutEmptyValues)
{
    EXPECT_THAT(List("", true, true).values, IsEmpty());
    EXPECT_THAT(List("\r", true, false).values, IsEmpty());
    EXPECT_THAT(List("\ra\r\rb\r", true, true).values, ElementsAre("", "a", "", "b", ""));
    EXPECT_THAT(List("a,;b;", ",;", true, false).values, ElementsAre("a", "b"));
    EXPECT_EQ(List("\ra\r\r", true, true).join(), "\ra\r\r");
}

TEST(ValueList, ComparesWithOrWithoutCase)
{
    const std::string text = "Apple\rpear\rAPPLE\rÉ\ré";
    EXPECT_EQ(List(text, true, false).unique(), text);
    EXPECT_EQ(List(text, false, false).unique(), "Apple\rpear\rÉ\ré");
    EXPECT_EQ(List("a\r\rb\r", true, true).unique(), "a\r\rb");
    EXPECT_FALSE(List(text, true, false).contains_duplicates());
    EXPECT_TRUE(List(text, false, false).contains_duplicates());
    EXPECT_EQ(List(text, false, false).filter_out(List("PEAR\ré", true, false)), "Apple\rAPPLE\rÉ");
    EXPECT_EQ(List(text, true, false).filter_out(List("PEAR", false, false)), text);
    EXPECT_EQ(List(text, true, false).find("apple").join(), "1\r3");
    EXPECT_EQ(List("Key: a\rkey: b\rKe", true, false).starts_with("Key: "), "a\rkey: b");
    EXPECT_EQ(List("b\ra\rb\ra\rA", false, false).times_duplicated(2).join(), "a\rb");
}

TEST(ValueList, SortsAndDropsRepeatsAsTheSystemsToolsDo)
{
    std::mt19937 random(1);
    std::string lines;
    for (int count = 0; count < 5000; ++count) {
        const std::string beginnings[] = {"", "-", "é", "same beginning ", "Z", "seven b", std::string(200, 'x')};
        lines += beginnings[random() % std::size(beginnings)] + std::to_string(random() % 900 + 1) + '\n';
    }
    const auto as_lines = [](std::string text) {
        std::ranges::replace(text, '\r', '\n');
        return text + '\n';
    };
    const List list(lines, "\n", true, false);
    EXPECT_EQ(as_lines(list.sort(true, false)), OutputOf("LC_ALL=C sort", lines));
    EXPECT_EQ(as_lines(list.sort(false, false)), OutputOf("LC_ALL=C sort -r", lines));
    EXPECT_EQ(as_lines(list.sort(true, true)), OutputOf("LC_ALL=C sort -n", lines));
    EXPECT_EQ(as_lines(list.unique()), OutputOf("awk '!seen[$0]++'", lines));
}

TEST(ValueList, ANumericSortReadsEachNumberOnce)
{
    std::string text;
    for (int value = 0; value < 1000; ++value)
        text += std::to_string(value * 7919 % 1000) + '\r';
    numbers_read = 0;
    EXPECT_TRUE(List(text, true, false).sort(true, true).starts_with("0\r1\r2\r"));
    EXPECT_EQ(numbers_read, 1000);
}

TEST(ValueList, ReadsTheNumberThatAValueBeginsWith)
{
    EXPECT_THAT(List(" +1.5x\r-.5\r2e3e\r12e\r12e+\r1e999\rinf\r--1\r0x10\r.\r3,5", true, false).get_as_vector_double(),
                ElementsAre(1.5, -0.5, 2000, 0, 0, 0, 0, 0, 0, 0, 3));
    // These two are one and the same double.
    EXPECT_EQ(List("9007199254740992\r09007199254740993", true, false).sort(false, true),
              "09007199254740993\r9007199254740992");
}

} // namespace
} // namespace quilvane::test
