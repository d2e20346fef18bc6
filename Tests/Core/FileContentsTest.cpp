#include "Core/QVFileContents.h"

#include "Core/QVError.h"
#include "Core/QVTextEncoding.h"
#include "Support/Machine.h"

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>

#include <functional>

namespace quilvane::test {
namespace {

using namespace std::string_literals;
using boost::filesystem::filesystem_error;
using testing::ElementsAre;

struct FileContents : testing::Test {
    ~FileContents() override { g_text_encoding = kUTF8; }

    ScratchFolder scratch;
};

TEST_F(FileContents, SelectsBytesFromEitherEnd)
{
    const auto path = scratch.write("digits", "0123456789");
    const std::pair<QVRange, std::string> cases[] = {
        {{3, 5}, "234"}, {{8, 0}, "789"},        {{0, 3}, "789"},         {{5, 2}, "5678"},
        {{4, 4}, "3"},   {{3, 20}, "23456789"},  {{0, 11}, "0123456789"}, {{0, 10}, "0123456789"},
        {{11, 0}, ""},   {{11, 2}, "012345678"}, {{12, 11}, ""},          {{0, 0}, ""}};
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(ReadFileAsUTF8Extract(path, range), expected) << range.from << ".." << range.to;
}

TEST_F(FileContents, SelectsLinesFromEitherEnd)
{
    const std::string five = "l1;l2;l3;l4;l5;";
    const std::tuple<std::string, QVRange, std::string> cases[] = {
        {five, {2, 0}, "l2;l3;l4;l5;"}, {five, {2, 3}, "l2;l3;"},
        {five, {4, 9}, "l4;l5;"},       {five, {6, 6}, ""},
        {five, {0, 2}, "l4;l5;"},       {five, {3, 2}, "l3;l4;"},
        {five, {9, 4}, "l1;l2;"},       {five, {9, 6}, ""},
        {five, {0, 9}, five},           {five, {0, 0}, ""},
        {"l1;l2;l3", {3, 3}, "l3"},     {"abc", {1, 0}, "abc"},
        {"l1;l2;l3", {0, 1}, "l3"},     {"a;;c;", {2, 2}, ";"},
        {"l1;l2;l3", {2, 1}, "l2;l3"},  {";", {0, 1}, ";"},
        {"a;;c;", {0, 2}, ";c;"},       {"l1;l2;l3", {9, 3}, "l1;"}};
    // The second encoding cannot be read backwards.
    for (const auto* const encoding : {"UTF-8", "SHIFT_JIS"}) {
        g_text_encoding = encoding;
        for (const auto& [content, range, expected] : cases) {
            EXPECT_EQ(ReadFileAsUTF8Extract(scratch.write("lines", content), range, ";", 8), expected)
                << encoding << ' ' << content << ' ' << range.from << ".." << range.to;
        }
    }
}

TEST_F(FileContents, ChunksCutNoCharacterAndKeepTheByteOrder)
{
    struct Case {
        std::string thread_encoding, file_encoding, mark, word;
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8", "", "é€😀"},
        {"UTF-8", "UTF-16LE", "\xFF\xFE", "plain"},
        {"UTF-16", "UTF-16LE", "\xFF\xFE", "😀"},
        {"UTF-16", "UTF-16BE", "", "😀"},
        {"UTF-32", "UTF-32BE", "\0\0\xFE\xFF"s, "😀"},
        {"CP1252", "CP1252", "", "€ü"},
        {"SHIFT_JIS", "SHIFT_JIS", "", "表ソ"},
        {"ISO-2022-JP", "ISO-2022-JP", "", "日本語の行です"},
    };
    for (const auto& [thread_encoding, file_encoding, mark, word] : cases) {
        std::string text;
        for (std::size_t line = 0; line < 9; ++line)
            text += std::string(line, 'x') + word + '\n';
        const auto path = scratch.write("text", mark + OutputOf("iconv -f UTF-8 -t " + file_encoding, text));
        const auto middle = OutputOf("sed -n 3,7p", text);
        g_text_encoding = thread_encoding;
        SCOPED_TRACE(thread_encoding + " reading " + file_encoding);
        EXPECT_EQ(ReadFileAsUTF8(path), text);
        for (const std::size_t chunk : {8, 16, 24, 16384}) {
            EXPECT_EQ(ReadFileAsUTF8Extract(path, {1, 0}, "\n", chunk), text);
            EXPECT_EQ(ReadFileAsUTF8Extract(path, {0, 99}, "\n", chunk), text);
            EXPECT_EQ(ReadFileAsUTF8Extract(path, {3, 7}, "\n", chunk), middle);
            EXPECT_EQ(ReadFileAsUTF8Extract(path, {7, 3}, "\n", chunk), middle);
        }
    }
}

TEST_F(FileContents, EveryReaderReportsWhatItCannotRead)
{
    const std::function<void(const Path&)> readers[] = {
        ReadFileAsBinary,
        ReadFileAsUTF8,
        [](const Path& path) {
            ReadFileAsUTF8Extract(path, {1, 2});
        },
        [](const Path& path) {
            ReadFileAsUTF8Extract(path, {1, 2}, "\n");
        },
    };
    scratch.run("echo secret > closed && chmod 0 closed && mkfifo pipe");
    const UnprivilegedUser user;
    for (const auto& read : readers) {
        for (const auto& [name, error] :
             {std::pair{"missing", ENOENT}, {"closed", EACCES}, {".", EPERM}, {"pipe", EPERM}}) {
            Guarded<filesystem_error>([&] { read(scratch / name); });
            EXPECT_EQ(g_last_error, error) << name;
        }
    }
}

TEST_F(FileContents, WritingMakesFoldersReplacesAndAppends)
{
    const auto path = scratch / "a/é😀/file";
    EXPECT_EQ(write_to_file(path, "a longer text"s), 0);
    EXPECT_EQ(write_to_file(path, "one"s), 0);
    EXPECT_EQ(write_to_file(path, " two"s, WriteMode::kAppend), 0);
    EXPECT_EQ(ReadFile(path), "one two");
    EXPECT_EQ(write_to_file("", "x"s), EINVAL);
    EXPECT_EQ(write_to_file(scratch / "a", "x"s), EISDIR);

    const auto before = boost::filesystem::current_path();
    boost::filesystem::current_path(scratch.path());
    EXPECT_EQ(write_to_file("bare", ""s), 0);
    boost::filesystem::current_path(before);
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("a", "a/é😀", "a/é😀/file", "bare"));
}

TEST_F(FileContents, WritingKeepsLinksOwnersAndPermissions)
{
    scratch.run("echo old text > private && chmod 640 private && ln -s private link && ln -s unborn dangling &&"
                "echo old text > first && ln first second &&"
                "mkdir shut && echo old text > shut/open && chmod 666 shut/open && chmod 555 shut &&"
                "echo old text > foreign && chmod 666 foreign && echo old text > locked && chmod 444 locked");
    const std::string details = "stat -c '%n %F %a %u' private link foreign";
    const auto before = scratch.run(details);
    for (const auto* const name : {"link", "dangling", "first"})
        EXPECT_EQ(write_to_file(scratch / name, "new "s), 0) << name;
    {
        const UnprivilegedUser user;
        EXPECT_EQ(write_to_file(scratch / "shut/open", "new "s), 0);
        EXPECT_EQ(write_to_file(scratch / "foreign", "new "s), 0);
        EXPECT_EQ(write_to_file(scratch / "shut/other", "new "s), EACCES);
        EXPECT_EQ(write_to_file(scratch / "locked", "new "s), EACCES);
    }
    EXPECT_EQ(scratch.run("cat private unborn second shut/open foreign locked"), "new new new new new old text\n");
    EXPECT_EQ(scratch.run(details), before);
}

TEST_F(FileContents, AWriteThatFailsLeavesTheFileAsItWas)
{
    const auto path = scratch.write("file", "good");
    scratch.run("mkfifo pipe");
    const FileSizeLimit full_disk(1000);
    const std::string large(2000, 'x');
    EXPECT_EQ(write_to_file(path, large), EFBIG);
    EXPECT_EQ(write_to_file(path, large, WriteMode::kAppend), EFBIG);
    EXPECT_EQ(write_to_file(scratch / "new", large), EFBIG);
    EXPECT_EQ(write_to_file("/dev/full", "x"s), ENOSPC);
    EXPECT_EQ(write_to_file(scratch / "pipe", "x"s), ENXIO);
    EXPECT_EQ(ReadFile(path), "good");
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("file", "pipe"));
}

TEST_F(FileContents, PiecesWrittenOneByOneArriveWholeAndInOrderOnlyAtTheCommit)
{
    const auto path = scratch.write("file", "old");
    std::string expected;
    QVOutputFile output(path);
    // Small pieces gather, and a large one passes what has gathered on its way.
    for (const std::size_t size : {1, 16 * 1024, 300 * 1024, 7, 256 * 1024, 255 * 1024, 2 * 1024, 1}) {
        const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
        output.write(piece);
        expected += piece;
    }
    EXPECT_EQ(ReadFile(path), "old");
    output.commit();
    EXPECT_EQ(ReadFile(path), expected);

    QVOutputFile full("/dev/full");
    full.write("x"s);
    EXPECT_THROW(full.commit(), QVPlugin_Exception);
}

TEST_F(FileContents, ATemporaryFileIsPrivateAndGoesWithItsObject)
{
    const EnvironmentVariable folder("TMPDIR", scratch.path());
    {
        QVTemporaryFile temporary;
        EXPECT_EQ(temporary.file().status().st_mode & 0777, 0600);
        EXPECT_THAT(ListFolder(scratch.path()), ElementsAre(testing::MatchesRegex("([0-9a-f]{4}-){3}[0-9a-f]{4}")));
    }
    EXPECT_THAT(ListFolder(scratch.path()), testing::IsEmpty());
}

} // namespace
} // namespace quilvane::test
