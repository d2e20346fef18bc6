/*
 * Exercises the values that the plug-in keeps between calls: numbered arrays, named variables and
 * named stacks. They belong to the thread that made them, so the array tests run on a new thread,
 * where numbering starts at 1. Numbers and names that stand for nothing give an empty answer, not
 * an error.
 */
#include "StandIn/Faults.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using StorageFunctions = PluginTest;

const auto DoesNothing = [] { return AllOf(Succeeds(), HasNoResult()); };

TEST_F(StorageFunctions, ArraysAreReadChangedAndRenumbered)
{
    OnNewThread([] {
        // The answer is the number of the new array. Empty values are dropped unless the second
        // argument is true, so array 1 has two values and array 2 has three.
        EXPECT_EQ(call("QV_ArraySetFromValueList", "a\r\rb").number(), 1);
        EXPECT_EQ(call("QV_ArraySetFromValueList", "a\r\rb", true).number(), 2);
        EXPECT_EQ(call("QV_ArrayGetSize", 1).number(), 2);
        EXPECT_THAT(call("QV_ArrayDelete", 1), DoesNothing());
        // Deleting array 1 moves array 2 down to its number.
        EXPECT_EQ(call("QV_ArrayGetSize", 1).number(), 3);
        EXPECT_EQ(call("QV_ArrayChangeValue", 1, 2, "B").number(), 1);
        EXPECT_EQ(call("QV_ArrayGetValue", 1, 2).text(), "B");
        // The values are now a, B and b, and the search ignores case.
        EXPECT_EQ(call("QV_ArrayFind", 1, "b").text(), "2\r3");
        EXPECT_EQ(call("QV_ArraySetFromValueList", "").number(), 2);
    });
}

TEST_F(StorageFunctions, NumbersOutOfRangeAreNoErrors)
{
    OnNewThread([] {
        call("QV_ArraySetFromValueList", "a");
        // There is one array with one value, so -1, 0 and 2 lie outside both as array number and
        // as value number.
        for (const int number : {-1, 0, 2}) {
            EXPECT_THAT(call("QV_ArrayGetSize", number), DoesNothing());
            EXPECT_THAT(call("QV_ArrayDelete", number), DoesNothing());
            EXPECT_THAT(call("QV_ArrayFind", number, "a"), DoesNothing());
            EXPECT_THAT(call("QV_ArrayChangeValue", number, 1, "x"), DoesNothing());
            // A missing value in an existing array answers 0, unlike a missing array, which gives
            // no result.
            EXPECT_EQ(call("QV_ArrayChangeValue", 1, number, "x").number(), 0);
            EXPECT_EQ(call("QV_ArrayGetValue", number, 1).text(), "");
            EXPECT_EQ(call("QV_ArrayGetValue", 1, number).text(), "");
        }
        EXPECT_EQ(call("QV_ArrayGetValue", 1, 1).text(), "a");
    });
}

TEST_F(StorageFunctions, VariablesAndStacksAreKeptApartByNameAndThread)
{
    EXPECT_EQ(call("QV_VariableSet", "n", "value").text(), "value");
    for (const auto value : {"x", "", "y"})
        EXPECT_EQ(call("QV_StackPush", "n", value).text(), value);
    // On another thread the variable is empty and the count is 0, which join to "0".
    OnNewThread([] { EXPECT_EQ(evaluate(R"(QV_VariableGet ( "n" ) & QV_StackCount ( "n" ))").text(), "0"); });

    EXPECT_EQ(call("QV_StackCount", "n").number(), 3);
    EXPECT_EQ(call("QV_StackPop", "n").text(), "y");
    // The empty text was pushed as a value and counts as one, so this pop succeeds with it.
    EXPECT_EQ(call("QV_StackPop", "n").text(), "");
    EXPECT_THAT(call("QV_StackDelete", "n"), DoesNothing());
    EXPECT_THAT(call("QV_StackPop", "n"), DoesNothing());

    // Names differ by case.
    EXPECT_EQ(call("QV_VariableGet", "N").text(), "");
    EXPECT_EQ(call("QV_VariableGet", "n").text(), "value");
    EXPECT_THAT(call("QV_VariableSet", "n", ""), DoesNothing());
    EXPECT_EQ(call("QV_VariableGet", "n").text(), "");

    EXPECT_THAT(call("QV_VariableSet", "", "x"), DoesNothing());
    EXPECT_THAT(call("QV_StackCount", ""), DoesNothing());
}

TEST_F(StorageFunctions, APopThatFailsKeepsTheValue)
{
    call("QV_StackPush", "kept", "x");
    // Each round lets a different host call fail. The value may leave the stack only once the
    // result has been delivered, or it would be lost in one of these rounds.
    for (int n = 1; n <= 8; ++n) {
        const host::FailingCall failure(n, fmx::ErrorSlot::kOutOfMemory);
        EXPECT_THAT(call("QV_StackPop", "kept"), FailsWith(7)) << n;
    }
    EXPECT_EQ(call("QV_StackPop", "kept").text(), "x");
}

} // namespace
} // namespace quilvane::test
