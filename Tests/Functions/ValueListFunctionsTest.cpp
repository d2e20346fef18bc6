/*
 * Evaluates value list and vector functions and compares their results with fixed lists and
 * numbers.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using ValueListFunctions = PluginTest;

TEST_F(ValueListFunctions, EachHasItsOwnDefaultsAndItsOwnViewOfEmptyValues)
{
    // Sorting by number in descending order puts abc between 9 and -1, where zero would stand.
    const std::pair<const char*, const char*> cases[] = {
        {R"(QV_ValuesUnique ( "a¶¶A¶a¶" ))", "a\r\rA"},
        {R"(QV_ValuesUnique ( "A¶a" ; False ))", "A"},
        {R"(QV_ValuesFilterOut ( "x¶¶y¶x" ; "y¶X" ))", "x\rx"},
        {R"(QV_ValuesFilterOut ( "x¶y¶x" ; "X" ; False ))", "y"},
        {R"(QV_ValuesContainsDuplicates ( "a¶¶¶A" ) & QV_ValuesContainsDuplicates ( "a¶A" ; False ))", "01"},
        {R"(QV_ValuesSort ( "b¶¶a¶10¶9¶B" ))", "10\r9\rB\ra\rb"},
        {R"(QV_ValuesSort ( "10¶9¶abc¶-1" ; False ; 1 ))", "10\r9\rabc\r-1"},
        {R"(QV_ValuesTimesDuplicated ( "c¶b¶¶a¶¶b¶A¶c" ; 2 ))", "b\rc"},
        {"QV_ValuesTrim ( \"  a b¶ ¶¶c\t\" )", "a b\r\r\rc"},
    };
    for (const auto& [calculation, expected] : cases)
        EXPECT_EQ(evaluate(calculation).text(), expected) << calculation;
}

TEST_F(ValueListFunctions, VectorsEndWithTheShorterList)
{
    // The empty value is skipped, not counted as zero: 1*4 + 2*5 = 14, and 3 has no partner.
    EXPECT_EQ(call("QV_VectorDotProduct", "1\r2\r3", "4\r\r5").number(), 14);
    EXPECT_EQ(call("QV_VectorDotProduct", "", "4").number(), 0);
    // Text counts as zero, so the differences are 3 and 4, and the root of 9 + 16 is 5.
    EXPECT_EQ(call("QV_VectorEuclideanDistance", "x\r.5", "3\r4.5\r7").number(), 5);
}

} // namespace
} // namespace quilvane::test
