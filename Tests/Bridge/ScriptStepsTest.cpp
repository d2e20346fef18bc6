#include "Bridge/QVScriptSteps.h"

#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

TEST(ScriptSteps, CommentsNeitherOpenQuotesNorTakeParameters)
{
    g_script_steps[1] = "/* 5\" ###0### */ \"###0###\" // \"###0###\r& \"###0###\" /* \"";
    EXPECT_EQ(ScriptStepCalculation(1, Parameters("\"")), "/* 5\" ###0### */ \"\\\"\" // \"###0###\r& \"\\\"\" /* \"");
}

} // namespace
} // namespace quilvane::test
