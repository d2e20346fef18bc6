/*
 * Reads, writes, searches and cleans text files and the files held in containers. What the plug-in
 * does is measured against common tools: iconv for encodings, head, tail and dd for byte ranges,
 * and Python for lines and byte order. The text encoding is a setting of the thread, so tests that
 * change it run on a thread of their own through InEncoding. Many tests also check what must not
 * happen: a failed call leaves the earlier file as it was and no extra files in the folder.
 */
#include "Support/PluginTest.h"

#include <cerrno>

namespace quilvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

constexpr auto kWriteToContainer = "QV_WriteTextFileToContainer_Deprecated";
constexpr auto kStrip = "QV_StripInvalidUTF16CharactersFromXMLFile";

using TextFiles = PluginTest;

/// Runs `work` on a thread of its own that has this text encoding.
void InEncoding(std::string_view encoding, auto work)
{
    // The encoding ends with the thread, so the calls that follow on the test's own thread keep
    // theirs.
    OnNewThread([&] {
        SCOPED_TRACE(encoding);
        // A failed ASSERT returns from this lambda, so the work does not run in a wrong encoding.
        ASSERT_THAT(Call("QV_SetTextEncoding", Parameters(encoding)), Succeeds());
        work();
    });
}

TEST_F(TextFiles, AreReplacedOrAppendedTo)
{
    const auto path = scratch / "new/folder/😀.txt";
    // The folders do not exist yet and are made by the call. Appending to a missing file creates
    // it.
    EXPECT_EQ(call("QV_FileWriteText", path, "a longer text", true).number(), 0);
    // Without the flag the file is replaced, and nothing of the longer text may remain behind the
    // shorter one.
    EXPECT_EQ(call("QV_FileWriteText", path, "é\r").number(), 0);
    EXPECT_EQ(call("QV_FileWriteText", path, "b\n", true).number(), 0);
    EXPECT_EQ(ReadFile(path), "é\rb\n");
    EXPECT_EQ(call("QV_FileWriteText", path, "", false).number(), 0);
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(TextFiles, AreReadWholeOrInPart)
{
    const std::string text = "l1\nl2\nl3\n";
    // A path and a container with the same bytes must read alike.
    for (const auto& source : {ToValue(scratch.write("lines", text)), ToValue(FileContainer("lines", text))}) {
        EXPECT_EQ(call("QV_FileReadText", source).text(), text);
        // Without a separator the numbers count bytes from 1, both ends included: bytes 2 to 4 of
        // "l1\nl2" are "1\nl".
        EXPECT_EQ(call("QV_FileReadText", source, 2, 4).text(), "1\nl");
        // With a separator the numbers count lines. A negative end means up to the last line, and
        // just the first byte of "\nx" separates.
        EXPECT_EQ(call("QV_FileReadText", source, 2, -1, "\nx").text(), "l2\nl3\n");
        // A negative start counts as 0, which selects from the end: the last line.
        EXPECT_EQ(call("QV_FileReadText", source, -7, 1, "\n").text(), "l3\n");
    }
    EXPECT_THAT(call("QV_FileReadText", scratch / "missing"), FailsWith(ENOENT));
    // The byte FF can never occur in UTF-8, so the text is refused.
    EXPECT_THAT(call("QV_FileReadText", FileContainer("a", "\xFF")), FailsWith(10100));
}

TEST_F(TextFiles, SelectBytesAsTailHeadAndDdDo)
{
    const std::string text = "01234567";
    // The command selects from standard input the bytes that the two numbers should select.
    struct Case {
        int start, to;
        std::string command;
    };
    // A start of 0 takes the last "to" bytes, and an end of 0 reads to the end. A start greater
    // than the end counts both from the end: 5 and 2 go from the fifth last byte to the second
    // last and give "3456". A start before the first byte is moved to it, as with 9 and 2, but 9
    // and 12 lie wholly behind the text and give nothing.
    const Case cases[] = {{0, 0, "cat"},
                          {1, 1, "head -c 1"},
                          {3, 5, "head -c 5 | tail -c +3"},
                          {3, 0, "tail -c +3"},
                          {3, 20, "dd bs=1 skip=2 count=18 status=none"},
                          {8, 8, "tail -c +8"},
                          {9, 0, "tail -c +9"},
                          {9, 12, "dd bs=1 skip=8 count=4 status=none"},
                          {0, 1, "tail -c 1"},
                          {0, 8, "tail -c 8"},
                          {0, 9, "tail -c 9"},
                          {5, 2, "tail -c 5 | head -c -1"},
                          {9, 1, "tail -c 9"},
                          {9, 2, "tail -c 9 | head -c -1"},
                          {12, 9, "tail -c 12 | head -c -8"},
                          {-2, 3, "tail -c 3"},
                          {3, -1, "tail -c +3"},
                          {-1, -1, "cat"}};
    for (const auto& source : {ToValue(scratch.write("bytes", text)), ToValue(FileContainer("bytes", text))}) {
        for (const auto& [start, to, command] : cases) {
            const auto read = call("QV_FileReadText", source, start, to);
            // An empty selection is a success too.
            EXPECT_THAT(read, Succeeds());
            EXPECT_EQ(read.text(), OutputOf(command, text)) << start << ".." << to << " as " << command;
        }
    }
}

TEST_F(TextFiles, AreSplitAtAWholeCharacterOutsideASCII)
{
    // The lines as Python reads the file and splits it.
    const auto python_lines = [](const std::string& path, const std::string& encoding, const std::string& eol, int from,
                                 int to) {
        // newline="" keeps Python from changing line ends. Each line keeps its separator, and an
        // empty rest after the last separator is no line. A start of 0 takes the last lines, as
        // the plug-in does. The output goes through the byte buffer so that the locale has no say
        // in its encoding.
        return OutputOf("python3 -c '\n"
                        "import sys\n"
                        "path, encoding, eol, start, to = sys.argv[1:]\n"
                        "parts = open(path, encoding=encoding, newline=\"\").read().split(eol)\n"
                        "lines = [part + eol for part in parts[:-1]] + [parts[-1]] * (parts[-1] != \"\")\n"
                        "start, to = int(start), int(to) or len(lines)\n"
                        "chosen = lines[start - 1:to] if start else lines[len(lines) - to:]\n"
                        "sys.stdout.buffer.write(\"\".join(chosen).encode())' " +
                        ShellQuoted(path) + ' ' + encoding + ' ' + ShellQuoted(eol) + ' ' + std::to_string(from) + ' ' +
                        std::to_string(to));
    };
    struct Case {
        std::string encoding, eol;
    };
    // The same sign has other bytes in other encodings: § is C2 A7 in UTF-8 and the single byte A7
    // in ISO-8859-1. The separator therefore has to be looked for in the encoding of the file.
    for (const auto& [encoding, eol] : {Case{"UTF-8", "§"},
                                        {"UTF-8", "•"},
                                        {"UTF-16", "•"},
                                        {"UTF-16LE", "§"},
                                        {"UTF-32", "😀"},
                                        {"ISO-8859-1", "§"},
                                        {"CP1252", "•"}}) {
        const auto text = "un" + eol + "deux" + eol + eol + "trois é" + eol + "quatre";
        const auto path = scratch.write("lines", OutputOf("iconv -f UTF-8 -t " + encoding, text));
        InEncoding(encoding, [&] {
            for (const auto& [from, to] : {std::pair{2, 3}, {3, 0}, {0, 2}, {1, 1}}) {
                const auto expected = python_lines(path, encoding, eol, from, to);
                EXPECT_EQ(call("QV_FileReadText", path, from, to, eol).text(), expected) << eol << from << to;
                if (encoding == "UTF-8") { // A container holds UTF-8 whatever the encoding.
                    EXPECT_EQ(call("QV_FileReadText", FileContainer("a", text), from, to, eol).text(), expected);
                }
            }
        });
    }
    // A longer text still counts with its first byte.
    EXPECT_EQ(call("QV_FileReadText", scratch.write("ascii", "a;b;c"), 2, 2, ";§").text(), "b;");
}

TEST_F(TextFiles, ARangeOfBytesTakesTheByteOrderOfTheFilesMark)
{
    // Python's codec reads the bytes that a range selects, after the file's mark unless they begin with it.
    const auto python = [](const std::string& path, const std::string& codec, std::size_t begin, std::size_t end) {
        // The mark takes four bytes in UTF-32 and two in UTF-16. Put before the selected bytes, it
        // tells the codec the byte order, and the codec removes it from the text.
        return OutputOf("/usr/bin/python3 -c '\n"
                        "import sys\n"
                        "path, codec, begin, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])\n"
                        "data = open(path, \"rb\").read()\n"
                        "mark = data[:4 if codec.endswith(\"32\") else 2]\n"
                        "chosen = data[begin:end] if begin == 0 else mark + data[begin:end]\n"
                        "sys.stdout.buffer.write(chosen.decode(codec).encode())' " +
                        ShellQuoted(path) + ' ' + codec + ' ' + std::to_string(begin) + ' ' + std::to_string(end));
    };
    const std::string text = "abécd";
    for (const auto& [name, unit_size] : {std::pair{"UTF-16"s, 2L}, {"UTF-32"s, 4L}}) {
        const auto& encoding = name;
        const long unit = unit_size;
        // The plug-in's own file, and one in each byte order.
        std::vector<std::string> paths;
        InEncoding(encoding, [&] {
            paths.push_back(scratch / ("own" + encoding));
            EXPECT_EQ(call("QV_FileWriteText", paths.back(), text).number(), 0);
        });
        // iconv writes no mark when the byte order is named, so U+FEFF is put before the text by
        // hand.
        for (const auto* order : {"BE", "LE"})
            paths.push_back(
                scratch.write(encoding + order, OutputOf("iconv -f UTF-8 -t " + encoding + order, "\uFEFF" + text)));

        // From the first byte, from the first character, the last two, from the second on, the third last to the last
        // but one.
        const std::pair<long, long> ranges[] = {
            {1, 2 * unit}, {unit + 1, 2 * unit}, {0, 2 * unit}, {2 * unit + 1, 0}, {3 * unit, unit + 1}};
        for (const auto& path : paths) {
            const auto size = static_cast<long>(ReadFile(path).size());
            // The same selections as the ranges above, in the same order, but counted from 0 and
            // without the end. For UTF-16 the range 3 to 4 is the slice 2 to 4, the "a" behind the
            // mark, and the range 6 to 3, counted from the end, is the slice from size - 6 to size
            // - 2.
            const std::pair<long, long> slices[] = {{0, 2 * unit},
                                                    {unit, 2 * unit},
                                                    {size - 2 * unit, size},
                                                    {2 * unit, size},
                                                    {size - 3 * unit, size - unit}};
            InEncoding(encoding, [&] {
                for (std::size_t index = 0; index < std::size(ranges); ++index) {
                    const auto [from, to] = ranges[index];
                    const auto expected = python(path, encoding, slices[index].first, slices[index].second);
                    EXPECT_EQ(call("QV_FileReadText", path, from, to).text(), expected)
                        << path << ' ' << from << ".." << to;
                }
            });
        }
    }
}

TEST_F(TextFiles, KeepWhatFollowsANUL)
{
    // What Python reads, with U+FFFD for the NUL that a host's text cannot hold.
    const auto python = [](const std::string& path, const std::string& codec) {
        return OutputOf("/usr/bin/python3 -c 'import sys; text = open(sys.argv[1], \"rb\").read().decode(sys.argv[2]); "
                        "sys.stdout.buffer.write(text.replace(\"\\0\", \"\\ufffd\").encode())' " +
                        ShellQuoted(path) + ' ' + codec);
    };
    // The suffix s keeps the length of the literal. A plain literal would end at the NUL when made
    // into a string.
    const std::string text = "ab\0cd\nef\n"s;
    const auto path = scratch.write("nul.txt", text);
    const auto expected = python(path, "utf-8");
    // Makes sure that Python answered as meant before the plug-in is measured against it.
    ASSERT_EQ(expected, "ab\uFFFDcd\nef\n");
    for (const auto& source : {ToValue(path), ToValue(FileContainer("nul.txt", text))}) {
        EXPECT_EQ(call("QV_FileReadText", source).text(), expected);
        EXPECT_EQ(call("QV_FileReadText", source, 1, 1, "\n").text(), expected.substr(0, expected.find('\n') + 1));
        // Bytes 2 to 4 are b, NUL and c. U+FFFD takes three bytes in UTF-8, so the expected piece
        // is five bytes long.
        EXPECT_EQ(call("QV_FileReadText", source, 2, 4).text(), expected.substr(1, 5));
    }
    EXPECT_EQ(call("QV_ContainerUncompress", FileContainer("nul.txt", text)).text(), expected);

    // In UTF-16 the letters here also contain a zero byte, but only a whole unit of zero is a NUL.
    const auto wide = scratch.write("nul16.txt", OutputOf("iconv -f UTF-8 -t UTF-16", text));
    InEncoding("UTF-16", [&] { EXPECT_EQ(call("QV_FileReadText", wide).text(), python(wide, "utf-16")); });
    // Bytes that are no text fail whole, also when a NUL comes before what is wrong.
    EXPECT_THAT(call("QV_FileReadText", scratch.write("bad", "a\0\xDC\0"s)), AllOf(FailsWith(10100), HasNoResult()));
}

TEST_F(TextFiles, WrittenInTwoStepsAreWhatIconvWritesInOne)
{
    // In UTF-16 and UTF-32 iconv begins its output with a mark. The two steps match it only if the
    // first writes the mark and the second does not.
    for (const auto& encoding : {"UTF-8"s, "ISO-8859-1"s, "UTF-16"s, "UTF-16LE"s, "UTF-32"s, "UNICODE"s}) {
        InEncoding(encoding, [&] {
            const auto expected = OutputOf("iconv -f UTF-8 -t " + encoding, "aébé");
            // The file exists but is empty, so appending to it still has to begin with the mark.
            const auto path = scratch.write(encoding, "");
            call("QV_FileWriteText", path, "aé", true);
            call("QV_FileWriteText", path, "bé", true);
            EXPECT_EQ(ReadFile(path), expected);
            EXPECT_EQ(call("QV_FileReadText", path).text(), "aébé");
            // The pattern is given as text and must be found in the bytes of the file's encoding.
            EXPECT_EQ(call("QV_FilePatternCount", path, "é").text(), "2");

            // The first part comes once from the plug-in and once as plain UTF-8. Appending must
            // give the whole text in the thread's encoding both times.
            for (const auto& first : {call(kWriteToContainer, "a", "aé").container(), FileContainer("a", "aé")})
                EXPECT_EQ(call(kWriteToContainer, first, "bé", true).stream("FILE"), expected);
        });
    }
}

TEST_F(TextFiles, KeepTheirByteOrderWhenAppendedTo)
{
    // FE FF marks big-endian text. The appended y must follow that order as 00 79, whatever order
    // the encoding's name would give, and without a second mark.
    const auto path = scratch.write("big-endian", "\xFE\xFF\0x"s);
    InEncoding("UTF-16", [&] { call("QV_FileWriteText", path, "y", true); });
    EXPECT_EQ(ReadFile(path), "\xFE\xFF\0x\0y"s);
}

TEST_F(TextFiles, RefuseTextThatTheEncodingCannotExpress)
{
    const auto path = scratch.write("file", "old");
    InEncoding("ISO-8859-1", [&] {
        // ISO-8859-1 has no euro sign. Replacing must find this out before it empties the file, or
        // "old" would be gone.
        EXPECT_THAT(call("QV_FileWriteText", path, "5 €"), FailsWith(EILSEQ));
        EXPECT_THAT(call("QV_FileWriteText", path, "50 €", true), FailsWith(EILSEQ));
        EXPECT_THAT(call(kWriteToContainer, "name", "5 €"), AllOf(FailsWith(EILSEQ), HasNoResult()));
    });
    EXPECT_EQ(ReadFile(path), "old");
}

TEST_F(TextFiles, InAContainerNeedANameAndText)
{
    // A path lends the container just its name. Even with the append flag the file's content "old"
    // is not taken over.
    const auto named = call(kWriteToContainer, scratch.write("a.txt", "old"), "new", true);
    EXPECT_EQ(named.stream("FNAM"), "a.txt");
    EXPECT_EQ(named.stream("FILE"), "new");
    EXPECT_EQ(call(kWriteToContainer, named.container(), "newer").stream("FILE"), "newer");

    // Empty text is a success without a container, while an empty name is an error.
    EXPECT_THAT(call(kWriteToContainer, "a.txt", ""), AllOf(Succeeds(), HasNoResult()));
    EXPECT_THAT(call(kWriteToContainer, "", "text"), AllOf(FailsWith(10), HasNoResult()));
    // Appending needs the old content, so data that cannot be uncompressed makes the call fail.
    EXPECT_THAT(call(kWriteToContainer, Container{{"FNAM", "a"}, {"ZLIB", "no gzip"}}, "text", true),
                AllOf(FailsWith(-3), HasNoResult()));
}

TEST_F(TextFiles, PatternsAreCountedOverAllFiles)
{
    const auto first = scratch.write("first", "abcAbc aaaaa éÉ");
    const auto second = scratch.write("second", "b\0AB"s);
    // The counts add up over both files. "AB" ignores case and is found twice and once. "aa" is
    // found twice in five letters, as matches do not overlap. Outside ASCII case matters, so "é"
    // counts once. "éÉb" would need the end of the first file and the start of the second, and the
    // empty pattern counts 0.
    EXPECT_EQ(call("QV_FilePatternCount", first + '\r' + second, "AB\raa\ré\réÉb\r").text(), "3\r2\r1\r0\r0");
    EXPECT_EQ(call("QV_FilePatternCount", scratch / "missing", "").text(), "0");

    // A missing file is reported but passed over, so the two matches of the next file still count.
    const auto past_missing = call("QV_FilePatternCount", scratch / "missing\r" + first, "ab");
    EXPECT_THAT(past_missing, FailsWith(ENOENT));
    EXPECT_EQ(past_missing.result.text.utf8(), "2");
    // A folder ends the count: the one match before it is kept, and the two in the file after it
    // are not added.
    const auto up_to_folder = call("QV_FilePatternCount", second + '\r' + scratch.path() + '\r' + first, "ab");
    EXPECT_THAT(up_to_folder, FailsWith(EPERM));
    EXPECT_EQ(up_to_folder.result.text.utf8(), "1");
}

TEST_F(TextFiles, LoseTheUnitsThatXMLForbids)
{
    // The length is even, so the units after the filler still begin at an even byte.
    const std::string filler(300'000, 'x');
    // The first file is little-endian by its mark: 01 00 is U+0001 and goes, 00 01 is U+0100 and
    // stays. The second has no mark and is read as big-endian, where 01 00 is U+0100. The vertical
    // tab goes, but tab, line feed and return stay.
    const std::pair<std::string, std::string> files[] = {
        {"\xFF\xFEx\0\1\0\0\1"s, "\xFF\xFEx\0\0\1"s},
        {"\0A\0\v\0\t\0\n\0\r\0 \1\0"s, "\0A\0\t\0\n\0\r\0 \1\0"s},
        {"\0\0"s + filler + "\0\x1F"s, filler},
    };
    for (const auto& [dirty, clean] : files) {
        const auto input = scratch.write("input", dirty);
        // The answer is the number of bytes removed, two for each unit.
        EXPECT_EQ(call(kStrip, input, scratch / "output").number(), dirty.size() - clean.size());
        EXPECT_EQ(ReadFile(scratch / "output"), clean);
        EXPECT_EQ(ReadFile(input), dirty);
        EXPECT_EQ(call(kStrip, input).number(), dirty.size() - clean.size());
        EXPECT_EQ(ReadFile(input), clean);

        // With nothing to remove no output is kept: the one left by the earlier call is gone, so
        // the folder holds the input alone.
        EXPECT_EQ(call(kStrip, input, scratch / "output").number(), 0);
        EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("input"));
    }
}

TEST_F(TextFiles, AreStrippedInPlaceUnderAnyName)
{
    // Three other names for the input: a longer path, a symbolic link and a hard link.
    for (const auto* alias : {"./input", "link", "second-name"}) {
        const auto input = scratch.write("input", "\0x\0\1"s);
        scratch.run("ln -sf input link && ln -f input second-name");
        EXPECT_EQ(call(kStrip, input, scratch / alias).number(), 2) << alias;
        // The input is clean now. An output is removed in that case, but here it is the input
        // itself, so it must be recognised under its other name and stay.
        EXPECT_EQ(call(kStrip, input, scratch / alias).number(), 0) << alias;
        EXPECT_EQ(ReadFile(input), "\0x"s) << alias;
        EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("input", "link", "second-name"));
    }
}

TEST_F(TextFiles, StayAsTheyAreWhenStrippingFails)
{
    // Three bytes do not make whole units. The call fails and leaves the file alone, though it
    // still answers with the 2 bytes it would remove.
    const auto odd = call(kStrip, scratch.write("odd", "\0\1x"s));
    EXPECT_THAT(odd, FailsWith(10000));
    EXPECT_EQ(odd.result.number.value, 2);
    EXPECT_EQ(ReadFile(scratch / "odd"), "\0\1x"s);

    const auto input = scratch.write("input", "\0x\0y\0\1"s);
    EXPECT_THAT(call(kStrip, input, scratch.path()), FailsWith(EPERM));
    EXPECT_THAT(call(kStrip, input, scratch / "missing/output"), FailsWith(ENOENT));
    {
        // The cleaned text has four bytes, so writing it fails halfway. The input survives only if
        // it is not overwritten directly. The limit ends with the block, before the next files are
        // written.
        const FileSizeLimit full_disk(2);
        EXPECT_THAT(call(kStrip, input), FailsWith(EFBIG));
    }
    EXPECT_EQ(ReadFile(input), "\0x\0y\0\1"s);

    scratch.run("chmod 0 input && mkdir empty");
    // Nothing is to be removed, so an earlier output would be deleted, but a folder in its place
    // must stay.
    EXPECT_EQ(call(kStrip, scratch.write("clean", "\0x"s), scratch / "empty").number(), 0);
    // Root may read a file whatever its mode, so the refusal shows only under another user. Files
    // are set up before this line, while the rights to do so are still there.
    const UnprivilegedUser user;
    EXPECT_THAT(call(kStrip, input), FailsWith(EACCES));
    // None of the failures may leave a half-written file behind.
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("clean", "empty", "input", "odd"));
}

} // namespace
} // namespace quilvane::test
