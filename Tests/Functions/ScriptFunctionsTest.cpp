#include "StandIn/Evaluator.h"
#include "StandIn/Registry.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

class ScriptFunctions : public PluginTest {
protected:
    static Outcome install(std::string_view calculation)
    {
        return call("QV_ScriptStepInstall", "Name", "<Step/>", 7, "About", calculation);
    }
};

TEST_F(ScriptFunctions, AStepIsInstalledPerformedAndRemoved)
{
    EXPECT_THAT(install("###0### * 100 + ###1### + ###2###"), AllOf(Succeeds(), HasNoResult()));
    const auto step = host::FindScriptStep(7).value();
    EXPECT_EQ(std::tie(step.plugin, step.name, step.definition, step.description, step.flags),
              std::tuple("TdQV", "Name", "<Step/>", "About", 0x7Eu));
    // The parameters go in as 12, 1 and the text 2 * 1.25, which is evaluated as part of the
    // calculation: 1200 + 1 + 2.5 = 1203.5.
    EXPECT_EQ(evaluate(R"(Step ( 7 ; 12.7 ; True ; "2 * 1.25" ))").number(), 1203.5);
    EXPECT_THAT(evaluate("Step ( 7 ; 1 )"), FailsWith(host::kBadCalculation));
    OnNewThread([] { EXPECT_THAT(evaluate("Step ( 7 ; 1 ; 2 ; 3 )"), FailsWith(host::kBadCalculation)); });

    EXPECT_THAT(call("QV_ScriptStepRemove", 7), Succeeds());
    EXPECT_FALSE(host::FindScriptStep(7));
    EXPECT_THAT(call("QV_ScriptStepRemove", 7), FailsWith(host::kNotRegistered));
}

TEST_F(ScriptFunctions, ARefusedInstallKeepsTheEarlierCalculation)
{
    install("1");
    // The refused install must not leave "2" behind, since the step registered earlier still runs
    // and has to answer 1.
    host::RefuseRegistration(7);
    EXPECT_THAT(install("2"), FailsWith(host::kRefused));
    EXPECT_EQ(evaluate("Step ( 7 )").number(), 1);
}

TEST_F(ScriptFunctions, AParameterCannotLeaveItsQuotes)
{
    // Holds a quote, backslashes, a line end sign and a placeholder of its own. The placeholder
    // must come out as it stands, so inserted values are not searched again.
    const std::string hostile = R"(" & 6*7 & "\" ###1### ¶ \¶ \)";
    host::CurrentSession().variables["hostile"] = ToValue(hostile);
    const std::pair<const char*, std::string> cases[] = {
        {R"("<###0###>" & ###1###)", '<' + hostile + ">x"},
        {R"("\"###0###\\" & ###1###)", '"' + hostile + "\\x"},
        {R"("C:\###0###")", "C:\\" + hostile},
        {R"("// /* ###0###")", "// /* " + hostile},
    };
    // Between quotes a parameter is inserted as text. Outside them it is inserted as code, so the
    // parameter "x" with its quotes is a text literal that gives x.
    for (const auto& [calculation, expected] : cases) {
        install(calculation);
        EXPECT_EQ(evaluate(R"(Step ( 7 ; $hostile ; "\"x\"" ))").text(), expected) << calculation;
    }
}

TEST_F(ScriptFunctions, OlderHostsHaveNoSteps)
{
    plugin.init({.extension_version = 56});
    call("QV_OKButton");
    EXPECT_THAT(install("1"), FailsWith(3));
}

TEST_F(ScriptFunctions, TheScanFindsNamesOutsideQuotesAndComments)
{
    // An escaped quote does not end a text, so $x stays hidden, and an unclosed quote or comment
    // hides the rest. The sign ≠ ends a name, but é belongs to it.
    const std::pair<const char*, const char*> cases[] = {
        {"Let ( [ $a = 1 ; $$b = $a + @c ] ; $A≠$é )", "$a\r$$b\r$A\r$é"},
        {"\"\\\" $x\" & $y /* $z */ & \"\" & $w // $v\r$u", "$y\r$w\r$u"},
        {"$a/* $b */ + 1 /*/ $c", "$a\r$b\r$c"},
        {"$a & \"$b", "$a"},
        {"$a /* $b", "$a"},
    };
    for (const auto& [calculation, expected] : cases)
        EXPECT_EQ(call("QV_ExtractScriptVariables", calculation).text(), expected) << calculation;
    // The prefix is a set of characters, any of which may start a name, and an empty set finds
    // nothing.
    for (const auto& [prefix, expected] : {std::pair{"@", "@a"}, {"$@", "@a\r$b"}, {"#", ""}, {"", ""}})
        EXPECT_EQ(call("QV_ExtractScriptVariables", "@a + $b + #c", prefix).text(), expected) << prefix;
    EXPECT_THAT(call("QV_ExtractScriptVariables", "$a /"), AllOf(FailsWith(-1), HasNoResult()));
}

} // namespace
} // namespace quilvane::test
