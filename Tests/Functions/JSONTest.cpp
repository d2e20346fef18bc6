/*
 * Calls the plugin's JSON functions by name and compares their results and error numbers. Path
 * tests go through the fixture's query, where error 1 stands for text that does not parse and
 * error 2 for a path that leads nowhere. A failed parse leaves a description behind for its
 * thread, so the order of calls matters wherever a description is read. The nesting tests build
 * their input with Nested and repeat the calls on a small stack.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

class JSON : public PluginTest {
protected:
    static Outcome query(std::string_view json, std::string_view path)
    {
        return call("QV_JSONPath_Deprecated", json, path);
    }
    static std::string description() { return call("QV_JSON_Error_Description_Deprecated").text(); }
};

// The opening text may be several characters and the closing one is a single character, so
// Nested(2, "[", ']') gives [[1]], and a depth of 0 gives just 1.
std::string Nested(std::size_t depth, std::string_view open, char close)
{
    std::string json;
    for (std::size_t level = 0; level < depth; ++level)
        json += open;
    return json + "1" + std::string(depth, close);
}

TEST_F(JSON, NumbersComeBackAsTheyWereWritten)
{
    // Reading these as doubles and printing them again would change them: 1.50 would lose its
    // zero, and the long ones their last digits.
    const auto numbers = "[1.50, -0, 1E+2, 12345678901234567890.0, 0." + std::string(500, '3') + "]";
    // The string ends in an escaped backslash, so the quote after it does close the string. Its
    // digits look like a number but must stay text.
    const auto json = R"({"a":1.0,"7\"8":{"n":)" + numbers + R"(,"s":"9.10\\"},"a":[2.50],"z":0.10})";
    EXPECT_EQ(query(json, "$.z").text(), "0.10");
    EXPECT_EQ(query(json, "$.a[0]").text(), "2.50") << "the last of a repeated key";
    // A repeated key keeps the place where it first stood and takes the value given last. The
    // output puts a blank after each colon and comma.
    EXPECT_EQ(query(json, "$").text(), R"({"a": [2.50], "7\"8": {"n": )" + numbers + R"(, "s": "9.10\\"}, "z": 0.10})");
}

TEST_F(JSON, PathsFollowKeysAndIndexes)
{
    const auto json = R"({"a":{"b]":"\u00e9\n","":"empty"},"n":[0,1,2,3,4,5,6,7,8,[9]],"t":true,"f":false,"x":null})";
    // A closing bracket that nothing opened belongs to the name, and a dot or an opening bracket
    // at the very end is ignored. Indexes are read as C reads integers: 0x1 is 1, 010 is octal and
    // gives 8, and blanks and a plus may come first. A blank after the digits is refused further
    // down, as is 4294967296, which would wrap to 0 in 32 bits.
    const std::pair<const char*, const char*> found[] = {{"$.a.b]", "é\n"},  {"$.a..", "empty"}, {"$.n[0x1]", "1"},
                                                         {"$.n[010]", "8"},  {"$.n[ +2]", "2"},  {"$.n[9][0]", "9"},
                                                         {"$.n[9][", "[9]"}, {"$.n[9].", "[9]"}};
    for (const auto& [path, expected] : found)
        EXPECT_EQ(query(json, path).text(), expected) << path;
    EXPECT_EQ(query(json, "$.t").number(), 1);
    EXPECT_EQ(query(json, "$.f").number(), 0);
    // A null is found but has no value to give, which sets it apart from a path that leads
    // nowhere.
    EXPECT_THAT(query(json, "$.x"), AllOf(Succeeds(), HasNoResult()));

    // An index without digits is malformed too, as the grammar of an index has it.
    for (const auto path :
         {"", "a", "$a", "$.q", "$.n[1", "$.n[1]x", "$.n[-1]", "$.n[1 ]", "$.n[10]", "$.a[0]", "$.n[]", "$.n[ ]",
          "$.n[+]", "$.n[0x]", "$.n[9][]", "$.n[][9]", "$.n.0", "$.n[4294967296]", "$.n[99999999999999999999999]"})
        EXPECT_THAT(query(json, path), AllOf(FailsWith(2), HasNoResult())) << path;
}

TEST_F(JSON, TextThatDoesNotParseIsDescribedUntilTheThreadsNextJSONCall)
{
    // A bare number is refused because the outermost value must be an array or an object. 1e999
    // has valid syntax but exceeds the range of a double.
    for (const auto json : {"", "12", "[1] 2", "[01]", "[1e999]", "[\"\\é\"]"}) {
        EXPECT_THAT(query(json, "$"), AllOf(FailsWith(1), HasNoResult())) << json;
        EXPECT_THAT(call("QV_JSON_Error_Description_Deprecated").result.text.utf8(), testing::StartsWith("Error: "));
    }

    query("[1.000,\n99999999999999999999]", "$");
    // Asking for the description reports the error of the failed query again and does not use the
    // description up, since it is read once more below.
    EXPECT_EQ(call("QV_JSON_Error_Description_Deprecated").error, 1);
    // Another thread has made no failing call, so it sees an empty description.
    OnNewThread([] { EXPECT_EQ(description(), ""); });
    // A call to a function that has nothing to do with JSON must leave the description alone.
    call("QV_OKButton");
    EXPECT_EQ(description(), "Error: too big integer near '99999999999999999999'\nLine: 2\nColumn: 20\nPosition: 28\n");
    // This text does not parse either, yet the array size function clears the old description
    // without leaving one of its own.
    call("QV_JSON_ArraySize", "[");
    EXPECT_EQ(description(), "");
}

TEST_F(JSON, ArraySizeIsZeroForAnythingButAnArray)
{
    const auto json = R"({"a":{"b":[[1,2],{"c":[]},null]},"s":"[1]"})";
    // Text in brackets is a name's until its first index; after that, anything but an index leads nowhere.
    const auto indexed = R"({"b":[[1],[2,3],[4,5,6],[7,8]],"k[]":[1,2],"k[":[[3]]})";
    // Paths here have no leading $, and an empty path means the whole text. Numbers too large for
    // any type still count as elements, because nothing converts them. In the second text, b[3] is
    // [7,8] and gives 2, while k[[0] is the name k[ with index 0 and gives 1.
    const std::tuple<const char*, const char*, int> cases[] = {{"[1,[2],3]", "", 3},
                                                               {json, "a.b", 3},
                                                               {json, "a.b[0]", 2},
                                                               {"[123456789012345678901234567890,1e999]", "", 2},
                                                               {R"({"":{"":1},"a":[1]})", "a", 1},
                                                               {json, "", 0},
                                                               {json, "s", 0},
                                                               {json, "q.r", 0},
                                                               {json, "a.b[2][0].c", 0},
                                                               {json, "a.b[2147483647]", 0},
                                                               {indexed, "b[3]", 2},
                                                               {indexed, "b[3][]", 0},
                                                               {indexed, "b[][3]", 0},
                                                               {indexed, "b[]", 0},
                                                               {indexed, "b[3][x]", 0},
                                                               {indexed, "b[3][-1]", 0},
                                                               {indexed, "b[3]x", 0},
                                                               {indexed, "b[3] ", 0},
                                                               {indexed, "k[]", 2},
                                                               {indexed, "k[[0]", 1},
                                                               {json, "a.b[99999999999999999999]", 0},
                                                               {"[1,", "", 0},
                                                               {"[1.5.5]", "", 0},
                                                               {"[1] x", "", 0},
                                                               {"7", "", 0},
                                                               {"", "", 0}};
    for (const auto& [text, path, size] : cases)
        EXPECT_EQ(call("QV_JSON_ArraySize", text, path).number(), size) << text << " at " << path;
}

TEST_F(JSON, DeepNestingNeverOverflowsTheStack)
{
    for (const auto& [open, close] : {std::pair{"[", ']'}, {"{\"a\": ", '}'}}) {
        // The outermost level is an array for both kinds of nesting, so the array size is 1
        // whatever lies inside. The blank in the opening text of an object matches the output's
        // spacing, which lets the result be compared with the input.
        const auto nested = [&](std::size_t depth) { return '[' + Nested(depth - 1, open, close) + ']'; };
        EXPECT_EQ(query(nested(2047), "$").text(), nested(2047));
        EXPECT_THAT(query(nested(200'000), "$"), FailsWith(1));
        EXPECT_EQ(call("QV_JSON_ArraySize", nested(2047)).number(), 1);
        EXPECT_EQ(call("QV_JSON_ArraySize", nested(200'000)).number(), 0);

        // With 256 KiB of stack, a recursion that is harmless on a normal stack can run out well
        // before the depth that the parser accepts.
        OnStackOf(256 * 1024, [&] {
            for (std::size_t depth = 20; depth < 2048; depth += 20) {
                // Up to a depth of 100 the call has to succeed even here. Beyond that it may give
                // up with error 7, but it must return.
                const auto fits =
                    testing::AnyOf(Succeeds(), AllOf(FailsWith(7), testing::Truly([&](auto&) { return depth > 100; })));
                EXPECT_THAT(query(nested(depth), "$"), fits) << depth;
                EXPECT_THAT(call("QV_JSON_ArraySize", nested(depth)), fits) << depth;
            }
        });
    }
}

TEST_F(JSON, EncodeAlwaysGivesAValidMember)
{
    using enum fmx::NativeType;
    // Builds a value of a given type around raw text, so that a number can hold text that no
    // number would be formatted as.
    const auto written = [](std::string_view text, fmx::NativeType type) {
        return host::Value(host::Text(text), type);
    };
    // A number gets the zero that JSON requires before its point, so .50 becomes 0.50. Text that
    // still is no JSON number, such as 007 or one that carries a second member, becomes a string
    // and so cannot alter the object around it.
    const std::pair<host::Value, std::string> cases[] = {{ToValue("é\"/\\\r"), R"("é\"/\\\r")"},
                                                         {ToValue("12"), R"("12")"},
                                                         {ToValue(true), "true"},
                                                         {ToValue(1.5), "1.5"},
                                                         {written(".50", kNumber), "0.50"},
                                                         {written("-.5", kNumber), "-0.5"},
                                                         {written("1.0e+25", kNumber), "1.0e+25"},
                                                         {written("", kNumber), "0"},
                                                         {written("007", kNumber), R"("007")"},
                                                         {written("1,\"x\":2", kNumber), R"("1,\"x\":2")"},
                                                         {written("24.12.2020", kDate), R"("24.12.2020")"},
                                                         {written("9:30:00", kTime), R"("9:30:00")"}};
    std::string objects;
    for (const auto& [value, expected] : cases) {
        const auto member = call("QV_JSON_Encode_Deprecated", "k\"", value).text();
        EXPECT_EQ(member, R"("k\"":)" + expected);
        // One object a line lets a single run of Python's parser check them all.
        objects += '{' + member + "}\n";
    }
    EXPECT_EQ(RunCommand("python3 -m json.tool --json-lines", objects).err, "");

    EXPECT_EQ(call("QV_JSON_Encode_Deprecated", "k\"").text(), R"("k\"":)");
    // A container has no JSON form, so the third argument says what to do with it: null writes a
    // null, and the same word in capitals is refused.
    const auto container = FileContainer("a", "b");
    EXPECT_EQ(call("QV_JSON_Encode_Deprecated", "k", container, "null").text(), R"("k":null)");
    EXPECT_THAT(call("QV_JSON_Encode_Deprecated", "k", container, "NULL"), AllOf(FailsWith(3), HasNoResult()));
}

} // namespace
} // namespace quilvane::test
