/*
 * Runs QV_RegularExpression over tables of text, expression, options and, for replacing, a
 * replacement. Without a replacement the function answers with the matched text, and with one it
 * answers with the changed text. The larger cases push on limits: long texts, deep matches, long
 * look-behinds and searches that would hardly end, which must come back as errors.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using RegularExpression = PluginTest;

TEST_F(RegularExpression, ExtractsTheFirstMatch)
{
    // The columns are text, expression, options and the expected match. No match and an empty
    // match both give empty text. With "v" the lines are searched one by one and a line without a
    // match stays as an empty line, so "a1\rb\rc3\r" gives "1\r\r3\r", while "V" gives just the
    // first match, "1".
    const std::array<const char*, 4> cases[] = {
        {"ab12cd34", "[0-9]+", "g", "12"},
        {"ab", "x", "", ""},
        {"ba", "a*", "", ""},
        {"aB", "b", "I", "B"},
        {"a\nb", "a . b", "sx", "a\nb"},
        {"a1\ra2\na3", "^a[23]", "m", "a3"},
        {"a1\rb\rc3\r", "[0-9]", "v", "1\r\r3\r"},
        {"a1\rb\rc3", "[0-9]", "V", "1"},
        {"to a-b.y@c", R"([\w-.]+\y@)", "", "a-b.y@"},
        {"é", "(*UTF8).", "", "é"},
    };
    for (const auto& [text, expression, options, expected] : cases)
        EXPECT_EQ(call("QV_RegularExpression", text, expression, options).text(), expected) << expression;
}

TEST_F(RegularExpression, ReplacesMatchesThatAreNotEmpty)
{
    // Groups that took no part or do not exist become empty, so $1 and $9 vanish in "<bb||bb|>".
    // "$10" is group 1 followed by a 0, here "a0". In the row of six b, the first b becomes six x,
    // the second now has six x before it and becomes six x and a b, and the third follows that b
    // and starts over.
    const std::array<const char*, 5> cases[] = {
        {"ab12cd34", "[0-9]+", "", "#", "ab#cd34"},
        {"ab12cd34", "[0-9]+", "G", "", "abcd"},
        {"abbc", "(x)?(b+)", "", "<$0|$1|$2|$9>", "a<bb||bb|>c"},
        {"a", "(a)", "", R"($$1 $x \1 $10 $)", R"($$1 $x \1 a0 $)"},
        {"abc", "b*", "g", "-", "a-c"},
        {"aa\r\raa", "^a", "vg", "x", "xa\r\rxa"},
        {"é€", "(*UTF)(?<=.).", "g", "ß", "éß"},
        {"🇩🇪🇫🇷🇮🇹", R"((*UTF)\X)", "g", "|$0", "|🇩🇪|🇫🇷|🇮🇹"},
        // A later search sees what the earlier ones have replaced.
        {"aaab", "^a", "g", "", "b"},
        {"abbb", "(?<=a)b", "g", "a", "aaaa"},
        {"bbbbbb", "(?<=xxxxxx)(b)|b", "g", "xxxxxx$1", "xxxxxxxxxxxxbxxxxxxxxxxxxbxxxxxxxxxxxxb"},
        {"xxxxxxxxxxxxxxxxxxxxabcc", "(?<=(?<=a)b)c", "g", "--ab", "xxxxxxxxxxxxxxxxxxxxab--ab--ab"},
    };
    for (const auto& [text, expression, options, replacement, expected] : cases)
        EXPECT_EQ(call("QV_RegularExpression", text, expression, options, replacement).text(), expected) << expression;
}

TEST_F(RegularExpression, ReplacesInALongTextAsSedDoes)
{
    const auto lines = OutputOf("seq 20000");
    EXPECT_EQ(call("QV_RegularExpression", lines, "([1-4]+)(7|9)", "g", "<$2$1>").text(),
              OutputOf(R"(LC_ALL=C sed -E 's/([1-4]+)(7|9)/<\2\1>/g')", lines));
}

TEST_F(RegularExpression, RoomToLookBehindGrowsOnlyWithTheText)
{
    // Nested look-behinds add up, and each of these parentheses might start one: a search could reach 24 GB back.
    const auto expression = "(?<=a{30000})x[" + std::string(100'000, '(') + "]";
    // The parentheses stand in a character class, so "x(" after the 30,000 letters becomes "y".
    // The second "x(" then follows that y, not the letters, and stays.
    const auto as = std::string(30'000, 'a');
    EXPECT_EQ(call("QV_RegularExpression", as + "x(x(", expression, "g", "y").text(), as + "yx(");
}

TEST_F(RegularExpression, AMatchMayRunDeep)
{
    // The group repeats 200,000 times within one match, and the whole text must still come back.
    const auto text = std::string(200'000, 'a') + 'c';
    EXPECT_EQ(call("QV_RegularExpression", text, "(a|b)*c").text(), text);
}

TEST_F(RegularExpression, ReportsBadExpressionsEndlessSearchesAndCutCharacters)
{
    // The last column is the expected error. In the third row \K moves the start of the match to 2
    // while the match ends at 1. In the last row "." without UTF mode takes one of the two bytes
    // of "é", which is no valid text.
    const std::tuple<std::string, std::string, int> cases[] = {
        {"", "(a", -1},
        {"a", "*a", -1},
        {"aaab rest", R"((?=(?1))a(?(DEFINE)(aa\K)))", -1},
        {std::string(60, 'a') + '!', "(a+)+$", -1},
        // No single attempt is long here, but there is one for every character.
        {std::string(900'000, 'a') + "!c", "(a|b)*c", -1},
        // There is one attempt of few steps here, but each of them runs over the whole text.
        {std::string(900'000, 'a'), R"(^.*?.*?\w*[;:])", -1},
        {"y", OutputOf(R"(yes '\y' | head -n 300000)"), -1},
        {"é", ".", 10100},
    };
    for (const auto& [text, expression, error] : cases)
        EXPECT_THAT(call("QV_RegularExpression", text, expression), AllOf(FailsWith(error), HasNoResult()))
            << expression.substr(0, 40);
}

} // namespace
} // namespace quilvane::test
