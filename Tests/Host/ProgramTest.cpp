/*
 * Runs the command-line host as a process of its own and checks its output, error text and exit
 * status. Calculations reach it as arguments or as lines of standard input. OutputOf serves where
 * success is expected, as it throws on any other status; RunCommand serves where the status or the
 * error text is itself examined.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(HostProgram, PrintsValuesForPeople)
{
    // An assignment prints nothing, and its variable lives on into the next argument. The ¶ inside
    // a value comes out as a newline.
    EXPECT_EQ(OutputOf(HostProgram() + R"( '$v = QV_Version' '$v & "¶x"' '-1 / 2')"), "4.1.4\nx\n-.5\n");
    // The empty line between the two calculations is skipped without output.
    EXPECT_EQ(OutputOf(HostProgram(), "$n = 2\n\n$n * 21\n"), "42\n");
}

TEST(HostProgram, ReportsFailuresThroughItsExitStatus)
{
    // Status 1 means that a function answered with an error; status 2, further down, that a
    // calculation did not parse or the options were wrong.
    const auto failed = RunCommand(HostProgram() + R"( 'QV_OpenURL ( "x" )')");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "QV_OpenURL failed with error 3\n");

    // The calculation is 8 characters long, so the missing operand is reported at position 9. The
    // 2 that follows is not printed either.
    const auto unparsed = RunCommand(HostProgram() + " '$a = 1 +' 2");
    EXPECT_EQ(unparsed.status, 2);
    EXPECT_EQ(unparsed.out, "");
    EXPECT_THAT(unparsed.err, HasSubstr("position 9"));

    // The option lacks its number here.
    EXPECT_EQ(RunCommand(HostProgram() + " --extension-version").status, 2);
    EXPECT_EQ(RunCommand(HostProgram() + " --no-such-option").status, 2);
}

TEST(HostProgram, AnnouncesTheExtensionVersionItIsGiven)
{
    // Installing a script step succeeds from extension version 57 on, so 56 and 57 test both sides
    // of that border.
    const std::string calculation = R"( 'QV_ScriptStepInstall ( "Step" ; "" ; 1 ; "" ; "1" )')";
    EXPECT_EQ(RunCommand(HostProgram() + " --extension-version 56" + calculation).err,
              "QV_ScriptStepInstall failed with error 3\n");
    EXPECT_EQ(RunCommand(HostProgram() + " --extension-version 57" + calculation).status, 0);
}

TEST(HostProgram, ExplainsItsOptionsAndLanguage)
{
    const auto help = RunCommand(HostProgram() + " --help");
    EXPECT_EQ(help.status, 0);
    for (const auto* const topic : {"--server", "--extension-version N", "--json", "--list", "Char ( n )", "$name"})
        EXPECT_THAT(help.out, HasSubstr(topic));
}

TEST(HostProgram, PrintsOneLineOfJSONPerCalculation)
{
    // With --json a failed call is a line with answer -1 and the exit status stays 0, or OutputOf
    // would throw. The lines after it still run in the same process, which is how QV_GetLastError
    // can report the 3.
    EXPECT_EQ(OutputOf(HostProgram() + " --json", "$a = \"\\\"¶\"\n$a\nQV_GetSystemDrive\nQV_GetLastError\n"),
              R"({"answer":0,"type":"none","value":""}
{"answer":0,"type":"text","value":"\"\u000d"}
{"answer":-1,"type":"none","value":""}
{"answer":0,"type":"number","value":"3"}
)");
}

TEST(HostProgram, PrintsAContainerAsItsStreams)
{
    // Sizes count bytes: é takes two in UTF-8, so the five characters of the name make 6.
    const std::string calculation = R"x( 'QV_ContainerUncompress ( "text" ; "é.txt" )')x";
    EXPECT_EQ(OutputOf(HostProgram() + calculation), "FNAM 6 bytes: é.txt\nFILE 4 bytes\n");
    EXPECT_EQ(OutputOf(HostProgram() + " --json" + calculation),
              R"({"answer":0,"type":"container","value":[{"type":"FNAM","base64":"w6kudHh0"},)"
              R"({"type":"FILE","base64":"dGV4dA=="}]})"
              "\n");
}

TEST(HostProgram, ListsTheRegisteredFunctions)
{
    EXPECT_THAT(OutputOf(HostProgram() + " --list"), StartsWith("QV_Version\nQV_VersionAutoUpdate\n"));
    EXPECT_THAT(
        OutputOf(HostProgram() + " --list --json"),
        HasSubstr(R"x({"id":124,"name":"QV_OpenURL","prototype":"QV_OpenURL ( url )","min":1,"max":1,"flags":0})x"));
}

} // namespace
} // namespace quilvane::test
