#include "StandIn/Evaluator.h"

#include "StandIn/Database.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using Evaluator = PluginTest;

TEST_F(Evaluator, KnowsItsSmallLanguage)
{
    const EnvironmentVariable temporary("TMPDIR", "/var/tmp");
    // The operator & binds more loosely than arithmetic: 3 / 6 gives .5 and 0.1 + 0.2 gives .3,
    // joined as .5.3. Text that starts with a number counts as that number, False as 0 and an
    // unset variable as empty text, hence 120.
    const std::pair<std::string, std::string> cases[] = {
        {"1 + 2 * 3 - -4", "11"},
        {"( 1 + 2 ) / 6 & 0.1 + 0.2", ".5.3"},
        {"63902779200123 + 1", "63902779200124"},
        {R"("a\"b\\c\d¶" & ¶ & Char ( 128512 ))", "a\"b\\c\\d\r\r😀"},
        {R"("\¶¶\\¶\\\¶")", "¶\r\\\r\\¶"},
        {R"("12 apples" * True & False & $unset)", "120"},
        {"Get ( TemporaryPath )", "/Volume/var/tmp/"},
        {"QV_Version & QV_FileTypeFolder ( )", "4.1.42"},
    };
    for (const auto& [calculation, expected] : cases)
        EXPECT_EQ(evaluate(calculation).result.text.utf8(), expected) << calculation;
}

TEST_F(Evaluator, FindsTheTemporaryFolderAsMktempDoes)
{
    for (const std::string folder : {"/var/tmp", ""}) {
        // With -u, mktemp prints a name without making the file. Cutting after the last slash
        // leaves the folder, so an empty TMPDIR is compared with mktemp's own choice, not with a
        // fixed path.
        const auto theirs = OutputOf("TMPDIR=" + ShellQuoted(folder) + " mktemp -u");
        const EnvironmentVariable temporary("TMPDIR", folder);
        EXPECT_EQ(evaluate("Get ( TemporaryPath )").result.text.utf8(),
                  "/Volume" + theirs.substr(0, theirs.rfind('/') + 1))
            << folder;
    }
}

TEST_F(Evaluator, TellsWhereACalculationStopsParsing)
{
    // Positions start at 1 and count characters, not bytes: é is two bytes, yet the stray 1 after
    // it is at 5. Input that ends too soon is reported one past its end, as 4 for the three
    // characters of ( 1.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 1},           {"\"é\" 1", 5},         {"( 1", 4}, {"\"open", 6}, {"1 & Nothing", 5},
        {"QV_OpenURL", 1}, {"QV_Version ( 1 )", 1}};
    for (const auto& [calculation, position] : cases) {
        EXPECT_THAT([&] { evaluate(calculation); }, testing::Throws<host::CalculationError>(
                                                        testing::Field(&host::CalculationError::position, position)))
            << calculation;
    }
    // Nesting this deep must end in the ordinary parse error too, not in an exhausted stack.
    EXPECT_THROW(evaluate(std::string(100'000, '(')), host::CalculationError);
}

TEST(HostText, ConvertsAsIconvDoes)
{
    std::string text;
    // Runs of 0 to 69 letters shift the characters of two, three and four bytes to many different
    // offsets. The last of them needs a surrogate pair.
    for (std::size_t ascii = 0; ascii < 70; ++ascii)
        text += std::string(ascii, 'a') + "é€😀";
    const host::Text converted(text);
    const auto units = converted.units();
    // This compares the units' raw memory, so it matches UTF-16LE on a little-endian machine only.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(units.data()), 2 * units.size()),
              OutputOf("iconv -f UTF-8 -t UTF-16LE", text));
    EXPECT_EQ(converted.utf8(), text);
    // Malformed text is replaced, not refused: each bad byte here, and the lone surrogate below,
    // becomes one U+FFFD.
    EXPECT_EQ(host::Text("a\xFF\xC3").utf8(), "a��");
    EXPECT_EQ(host::Text(std::u16string{0xD83D, u'a'}).utf8(), "�a");
}

TEST(HostDatabase, JoinsRowsAndReportsErrors)
{
    host::Text rows;
    // NULL becomes empty text, so the second row reads ,2 and the row separator stands only
    // between rows.
    EXPECT_EQ(host::ExecuteSQL(host::Text("VALUES (1, 'é'), (NULL, 2)"), u',', u';', rows), 0);
    EXPECT_EQ(rows.utf8(), "1,é;,2");
    EXPECT_NE(host::ExecuteSQL(host::Text("SELECT * FROM missing"), u',', u';', rows), 0);
}

} // namespace
} // namespace quilvane::test
