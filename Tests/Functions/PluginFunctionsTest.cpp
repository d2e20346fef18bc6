/*
 * Checks the constants that the plug-in answers with and how the last error is kept. A failing
 * call leaves its code behind, reporting functions such as QV_Version pass it on unchanged, and an
 * ordinary call such as QV_OKButton replaces it. Tests therefore call QV_OKButton first where they
 * need a known start.
 */
#include "StandIn/Faults.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using PluginFunctions = PluginTest;

TEST_F(PluginFunctions, GiveVersionsAndConstants)
{
    EXPECT_EQ(call("QV_Version").text(), "4.1.4");
    EXPECT_EQ(call("QV_VersionAutoUpdate").text(), "04010404");
    EXPECT_EQ(call("QV_FileTypeAll").number(), 0);
    EXPECT_EQ(call("QV_AlternateButton").number(), 3);
    EXPECT_EQ(call("QV_MessageDigestAlgorithm_SHA512").number(), 10);
}

TEST_F(PluginFunctions, TheLastErrorLastsUntilTheThreadsNextOrdinaryCall)
{
    call("QV_OKButton");
    EXPECT_THAT(call("QV_ClipboardGetText", "x"), AllOf(FailsWith(3), HasNoResult()));
    EXPECT_EQ(call("QV_Version").error, 3);
    EXPECT_EQ(call("QV_GetLastDDLError").number(), 0);
    // A new thread starts with error 0, while the 3 stays in place on this one.
    OnNewThread([] { EXPECT_EQ(call("QV_GetLastError").number(), 0); });
    EXPECT_EQ(call("QV_GetLastError").number(), 3);
    EXPECT_THAT(call("QV_OKButton"), Succeeds());
}

TEST_F(PluginFunctions, AFunctionThatIsNotOfferedKeepsAnEarlierError)
{
    const host::FailingCall failure(1, fmx::ErrorSlot::kOutOfMemory);
    EXPECT_THAT(call("QV_OKButton"), FailsWith(7));
    EXPECT_THAT(call("QV_GetSystemDrive"), FailsWith(7));
}

TEST_F(PluginFunctions, AReportingFunctionAnswersItsOwnFailureWithoutRecordingIt)
{
    call("QV_OKButton");
    const host::FailingCall failure(1, fmx::ErrorSlot::kOutOfMemory);
    const auto outcome = call("QV_Version");
    // The code 7 comes back as the answer itself, and the last error stays 0.
    EXPECT_EQ(outcome.answer, 7);
    EXPECT_EQ(outcome.error, 0);
}

} // namespace
} // namespace quilvane::test
