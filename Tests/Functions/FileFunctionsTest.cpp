/*
 * Runs the file functions on real files in the fixture's scratch folder, then looks at the disk
 * with shell commands, ListFolder and ReadFile, so that a result and its effect are both checked.
 * Operations that change files report an error number as their result too, whereas questions about
 * files fail without a result. Tests that depend on permissions make the call as an unprivileged
 * user and restore the permissions afterwards.
 */
#include "Support/PluginTest.h"

#include <cerrno>
#include <filesystem>

namespace quilvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;

class FileFunctions : public PluginTest {
protected:
    /// The listing, sorted, with a space between its values.
    static std::string list(const auto&... arguments)
    {
        // The function separates its values with carriage returns and promises no order that a
        // test could rely on, so they become lines, are sorted by byte value whatever the locale,
        // and are joined again. The last tr drops the newline that paste adds.
        return OutputOf("tr '\\r' '\\n' | LC_ALL=C sort | paste -sd ' ' | tr -d '\\n'",
                        call("QV_FileListFolder", arguments...).text());
    }
};

TEST_F(FileFunctions, CreateMoveAndDelete)
{
    const auto folder = scratch / "é/😀";
    EXPECT_EQ(call("QV_FolderCreate", folder).number(), 0);
    // A folder that is already there counts as success, also when its path ends in a slash.
    EXPECT_EQ(call("QV_FolderCreate", folder + "/").number(), 0);
    const auto old = scratch.write("é/😀/old", "old");
    EXPECT_EQ(call("QV_FileMove", scratch.write("new", "new"), old).number(), 0);
    EXPECT_EQ(ReadFile(old), "new");

    // Both links lead to é, one from inside a folder that is deleted. Deleting must remove the
    // links and leave what they point to, which the listing below confirms. A missing path counts
    // as deleted.
    scratch.run("mkdir links && ln -s ../é links/a && ln -s é link");
    for (const auto* name : {"links", "link", "missing"})
        EXPECT_EQ(call("QV_FileDelete", scratch / name).number(), 0);
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("é", "é/😀", "é/😀/old"));
    EXPECT_EQ(call("QV_FileDelete", scratch / "é").number(), 0);
    EXPECT_THAT(ListFolder(scratch.path()), IsEmpty());
}

TEST_F(FileFunctions, AFailedOperationGivesItsErrorAsTheResultAndChangesNothing)
{
    const auto file = scratch.write("folder/file", "file");
    const auto other = scratch.write("other", "other");
    const auto folder = scratch / "folder";
    scratch.run("mkfifo pipe && mkdir empty && ln -s folder alias");
    // Taken once the setup is complete, so any difference at the end comes from a call that should
    // have failed without a trace.
    const auto before = ListFolder(scratch.path());

    // The calls run from top to bottom while this array is filled; the loop below only looks at
    // their outcomes. /proc is another file system, which a rename cannot reach. /dev/zero would
    // never end if it were read, so it is refused like the pipe. The path through alias leads into
    // the folder being copied although its text looks unrelated, and empty/..// is the scratch
    // folder itself.
    const std::pair<Outcome, int> failures[] = {
        {call("QV_FolderCreate", ""), EINVAL},
        {call("QV_FolderCreate", file), EEXIST},
        {call("QV_FolderCreate", file + "/below"), ENOTDIR},
        {call("QV_FileMove", scratch / "missing", other), ENOENT},
        {call("QV_FileMove", file, "/proc/file"), EXDEV},
        {call("QV_FileCopy", file, other), EEXIST},
        {call("QV_FileCopy", folder, scratch / "empty"), EEXIST},
        {call("QV_FileCopy", scratch / "missing", scratch / "copy"), ENOENT},
        {call("QV_FileCopy", folder, scratch / "missing/copy"), ENOENT},
        {call("QV_FileCopy", scratch / "pipe", scratch / "copy"), EPERM},
        {call("QV_FileCopy", "/dev/zero", scratch / "copy"), EPERM},
        {call("QV_FileCopy", folder, folder + "/inside"), EINVAL},
        {call("QV_FileCopy", folder + "/", scratch / "empty/../alias/inside/"), EINVAL},
        {call("QV_FileWriteText", folder, "text"), EISDIR},
        {call("QV_FileDelete", folder + "/."), EINVAL},
        {call("QV_FileDelete", scratch / "empty/..//"), EINVAL},
    };
    for (int row = 1; const auto& [outcome, error] : failures) {
        SCOPED_TRACE(row++);
        EXPECT_THAT(outcome, FailsWith(error));
        EXPECT_EQ(outcome.result.number.value, error);
    }
    {
        // The file has four bytes and the limit is two, so the copy fails halfway. The listing
        // after this block shows that no partial file stays behind.
        const FileSizeLimit full_disk(2);
        EXPECT_THAT(call("QV_FileCopy", file, scratch / "copy"), FailsWith(EFBIG));
    }
    EXPECT_EQ(ListFolder(scratch.path()), before);
    EXPECT_EQ(ReadFile(other), "other");
}

TEST_F(FileFunctions, CopyAWholeTreeWithItsPermissions)
{
    scratch.write("tree/é/.😀", std::string(300'000, 'x'));
    scratch.run("cd tree && mkdir empty && ln -s é link && chmod 755 é/.😀 && chmod 555 é");
    {
        // Root may write into a read-only folder, so the test would prove little as root. For this
        // user the copy of é must receive its file while it can still be written to, and end up as
        // read-only as the original.
        const UnprivilegedUser user;
        EXPECT_EQ(call("QV_FileCopy", scratch / "tree/", scratch / "tree2").number(), 0);
    }
    // The first four characters are the kind and the owner's permissions. The link shows as d, not
    // l: the copy has a real folder in its place.
    EXPECT_EQ(scratch.run("diff -r tree tree2 && cd tree2 && stat -c %A é é/.😀 link | cut -c1-4"),
              "dr-x\n-rwx\ndr-x\n");
    // An ordinary user cannot remove entries from a folder without write permission, so it is
    // given back before the test ends.
    scratch.run("chmod -R u+w .");
}

TEST_F(FileFunctions, NoLinkLeadsAWalkInCircles)
{
    scratch.write("tree/sub/file", "12345");
    // The link back leads to tree, its own grandparent. Listing names it without entering it, the
    // size counts the five bytes once, and copying, which would have to follow it, fails and
    // leaves nothing behind.
    scratch.run("ln -s .. tree/sub/back");
    EXPECT_EQ(list(scratch / "tree", 0, true), "/sub /sub/back /sub/file");
    EXPECT_EQ(call("QV_FileSize", scratch / "tree").number(), 5);
    EXPECT_THAT(call("QV_FileCopy", scratch / "tree", scratch / "copy"), FailsWith(ELOOP));
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("tree", "tree/sub", "tree/sub/back", "tree/sub/file"));

    // Here the link leads to the folder that receives the copy. The copied link becomes an empty
    // folder, so the copy in progress is not taken into itself.
    scratch.run("mkdir from to && ln -s ../to from/link");
    EXPECT_THAT(call("QV_FileCopy", scratch / "from", scratch / "to/copy"), Succeeds());
    EXPECT_THAT(ListFolder(scratch / "to"), ElementsAre("copy", "copy/link"));
}

TEST_F(FileFunctions, ListByKindDepthAndHiddenness)
{
    for (const auto* name : {"é😀", ".b", "c/d", ".e/f"})
        scratch.write(name, "");
    scratch.run("ln -s c link && ln -s nowhere broken");
    const auto& folder = scratch.path();

    // Files alone are listed by default, and a broken link counts as one. Kind 1 is files, 2 is
    // folders and 0 is both; a link to a folder counts as a folder.
    EXPECT_EQ(list(folder), "/.b /broken /é😀");
    EXPECT_EQ(list(folder + "/", 2), ".e c link");
    // The last argument leaves out hidden files by their own name: .b goes, but f stays although
    // its folder .e is hidden.
    EXPECT_EQ(list(folder, 1, true, false, false), "/.e/f /broken /c/d /link/d /é😀");
    EXPECT_EQ(list(folder + "/c/", 0, false, true), folder + "/c/d");
    EXPECT_EQ(list(folder, 5), "");
    // Uses the raw result, because sorting would hide that a folder comes right before its
    // contents.
    EXPECT_THAT(call("QV_FileListFolder", folder, 0, true).text(), HasSubstr("/c\r/c/d"));
}

TEST_F(FileFunctions, NamesBelowAFolderKeepEveryLetterHoweverItsPathEnds)
{
    scratch.write("src/alpha", "a");
    scratch.write("src/sub/beta", "b");
    struct Case {
        std::string ending, names;
    };
    // The names continue the given path: after src they begin with a slash, after src/ they do
    // not. Extra slashes or a dot at the end must not cost a name its first letters.
    for (const auto& [ending, names] : {Case{"src", "/alpha /sub /sub/beta"},
                                        {"src/", "alpha sub sub/beta"},
                                        {"src//", "alpha sub sub/beta"},
                                        {"./src//", "alpha sub sub/beta"},
                                        {"src/./", "alpha sub sub/beta"}}) {
        const auto folder = scratch.path() + '/' + ending;
        EXPECT_EQ(list(folder, 0, true), names) << ending;
        // The full paths keep the folder's text as it was given.
        EXPECT_EQ(list(folder, 0, true, true), OutputOf("sed 's|[^ ]*|" + folder + "&|g'", names)) << ending;
        const auto copy = scratch / "copy";
        EXPECT_THAT(call("QV_FileCopy", folder, copy), Succeeds()) << ending;
        EXPECT_THAT(ListFolder(copy), ElementsAre("alpha", "sub", "sub/beta")) << ending;
        // Copying onto an existing folder fails with EEXIST, so the next round needs the name
        // free.
        scratch.run("rm -r copy");
    }
}

TEST_F(FileFunctions, TellExistenceSizeAndTime)
{
    const auto file = scratch.write("folder/.sub/file", "12345");
    scratch.run("mkdir empty && ln -s nowhere folder/broken && ln -s folder link && touch -d '2001-02-03 04:05:06' " +
                ShellQuoted(file));

    EXPECT_EQ(call("QV_FileExists", scratch / "link").number(), 1);
    EXPECT_EQ(call("QV_FileExists", scratch / "folder/broken").number(), 0);
    // A path that runs through a file is answered with 0 and not with an error.
    EXPECT_EQ(call("QV_FileExists", file + "/below").number(), 0);
    EXPECT_EQ(call("QV_FileSize", file).number(), 5);
    EXPECT_EQ(call("QV_FileSize", scratch / "empty").number(), 0);
    // The link is followed to the folder, whose file has 5 bytes. The broken link inside counts
    // with its own length, the 7 letters of "nowhere".
    EXPECT_EQ(call("QV_FileSize", scratch / "link").number(), 5 + 7);
    // Seconds since the start of the year 1: 730,518 days of 86,400 seconds, plus 14,706 for
    // 04:05:06.
    EXPECT_EQ(call("QV_FileModificationTimestamp", file).number(), 63'116'769'906);
}

TEST_F(FileFunctions, AFailedQuestionHasNoResult)
{
    scratch.write("tree/locked/file", "");
    scratch.run("chmod 0 tree/locked && mkdir pipes && mkfifo pipes/pipe");
    // Whether a file exists behind a locked folder cannot be known, so that is an error and not 0.
    // One pipe or locked folder inside a tree fails the size of the whole tree.
    const struct {
        const char *function, *path;
        int error;
    } failures[] = {
        {"QV_FileExists", "tree/locked/file", EACCES},
        {"QV_FileSize", "missing", ENOENT},
        {"QV_FileSize", "pipes", EPERM},
        {"QV_FileSize", "tree", EACCES},
        {"QV_FileModificationTimestamp", "missing", ENOENT},
        {"QV_FileListFolder", "missing", ENOENT},
        {"QV_FileListFolder", "pipes/pipe", ENOTDIR},
        {"QV_FileListFolder", "tree/locked", EACCES},
        {"QV_FileImport", "missing", ENOENT},
        {"QV_FileImport", "pipes/pipe", EPERM},
        {"QV_FileReadText", "tree", EPERM},
        {"QV_StripInvalidUTF16CharactersFromXMLFile", "missing", ENOENT},
        {"QV_StripInvalidUTF16CharactersFromXMLFile", "tree", EPERM},
    };
    // Root would pass through the locked folder. The user is declared in the loop's head, so it
    // lasts for all rows and is gone before the chmod below.
    for (const UnprivilegedUser user; const auto& [function, path, error] : failures)
        EXPECT_THAT(call(function, scratch / path), AllOf(FailsWith(error), HasNoResult())) << function << ' ' << path;
    scratch.run("chmod 700 tree/locked");
}

TEST_F(FileFunctions, ImportAndExportContainers)
{
    // The length is given because the literal contains a NUL.
    const std::string content("a\0\xFF", 3);
    const auto plain = call("QV_FileImport", scratch.write("é.bin", content));
    EXPECT_THAT(plain.stream_types(), ElementsAre("FNAM", "FILE"));
    EXPECT_EQ(plain.stream("FILE"), content);

    const auto compressed = call("QV_FileImport", scratch / "é.bin", true);
    EXPECT_EQ(compressed.stream("FNAM"), "é.bin");
    EXPECT_EQ(OutputOf("gzip -d", compressed.stream("ZLIB")), content);
    // The export creates the missing folder, expands the ZLIB stream and returns the path it wrote
    // to.
    EXPECT_EQ(call("QV_ExportFieldContents", compressed.container(), scratch / "new/😀").text(), scratch / "new/😀");
    EXPECT_EQ(ReadFile(scratch / "new/😀"), content);

    // Without a path the file goes to the folder where mktemp would put one, which reads only TMPDIR. The test's own
    // commands need a usable TMPDIR, so it is set only for the export.
    const auto export_with_temporary_folder = [&](const std::string& folder) {
        const EnvironmentVariable temporary("TMPDIR", folder), tmp("TMP", ""), temp("TEMP", ""), tempdir("TEMPDIR", "");
        return call("QV_ExportFieldContents", "text").text();
    };
    for (const auto& folder : {scratch.path(), std::string()}) {
        // With -u, mktemp prints a name and leaves no file; the part before the last slash is the
        // folder to compare with.
        const auto theirs = OutputOf("TMPDIR=" + ShellQuoted(folder) + " mktemp -u");
        const auto their_folder = theirs.substr(0, theirs.rfind('/'));
        const auto path = export_with_temporary_folder(folder);
        EXPECT_EQ(path.substr(0, their_folder.size()), their_folder) << folder;
        // The name is four groups of four hex digits joined by dashes.
        EXPECT_THAT(path.substr(their_folder.size()), MatchesRegex("/[0-9a-f]{4}(-[0-9a-f]{4}){3}")) << folder;
        EXPECT_EQ(ReadFile(path), "text");
        EXPECT_EQ(OutputOf("stat -c %a " + ShellQuoted(path)), "600\n");
        // The folder may lie outside the scratch folder, so the test removes the file itself.
        std::filesystem::remove(path);
    }
}

TEST_F(FileFunctions, WritingOverAFileKeepsItsAttributesAndSpecialBits)
{
    // Python sets and reads them; setting an attribute fails the test on a file system that takes none.
    const auto python = [&](const std::string& code) {
        return scratch.run("python3 -c " + ShellQuoted("import os\n" + code));
    };
    // The inode is printed first so that it can be split off at the first space and judged apart
    // from the mode and the attributes.
    const std::string details = "s = os.stat('file')\n"
                                "print(s.st_ino, oct(s.st_mode & 0o7777), [(n, os.getxattr('file', n)) for n in "
                                "os.listxattr('file')])";
    struct Case {
        std::string mode;
        bool tagged;
    };
    for (const auto& [mode, tagged] :
         {Case{"4755", true}, {"4755", false}, {"2755", false}, {"1644", false}, {"644", true}, {"644", false}}) {
        for (const auto* const function : {"QV_FileWriteText", "QV_ExportFieldContents"}) {
            // Each round needs a new file, or the attribute and mode of the last one would carry
            // over.
            scratch.run("rm -f file");
            const auto path = scratch.write("file", "old");
            const auto before = python("os.chmod('file', 0o" + mode + ")\n" +
                                       (tagged ? "os.setxattr('file', 'user.tag', b'kept')\n" : "") + details);
            // The two functions take the path and the content in opposite order.
            const auto outcome = std::string_view(function) == "QV_FileWriteText" ? call(function, path, "new")
                                                                                  : call(function, "new", path);
            EXPECT_THAT(outcome, Succeeds()) << function;
            EXPECT_EQ(ReadFile(path), "new") << function;
            const auto after = python(details);
            // Only a file that would lose nothing but its inode is replaced by the new one.
            const auto inode = [](const std::string& line) { return line.substr(0, line.find(' ')); };
            EXPECT_EQ(after.substr(inode(after).size()), before.substr(inode(before).size())) << function << mode;
            // Five of the six cases expect the old inode; only mode 644 without an attribute
            // expects another one.
            EXPECT_EQ(inode(after) == inode(before), tagged || mode != "644") << function << mode;
        }
    }
}

TEST_F(FileFunctions, AFailedExportLeavesTheFileUntouched)
{
    const auto path = scratch.write("file", "old");
    // Both containers fail before the file is opened for writing, or its old text would be lost.
    EXPECT_THAT(call("QV_ExportFieldContents", Container{{"FNAM", "a"}}, path), FailsWith(10));
    EXPECT_THAT(call("QV_ExportFieldContents", Container{{"ZLIB", "no gzip"}}, path), FailsWith(-3));
    EXPECT_EQ(ReadFile(path), "old");

    const auto below_file = call("QV_ExportFieldContents", "text", path + "/below");
    EXPECT_THAT(below_file, FailsWith(ENOTDIR));
    // Unlike the questions about files, a failed export still returns the path it was to write.
    EXPECT_EQ(below_file.result.text.utf8(), path + "/below");
    EXPECT_THAT(call("QV_ExportFieldContents", "text", ""), FailsWith(EINVAL));
    // A temporary folder that is missing or is a file gives its error; the export does not turn to
    // another folder.
    for (const auto& [folder, error] : {std::pair{scratch / "missing", ENOENT}, {path, ENOTDIR}}) {
        const EnvironmentVariable temporary("TMPDIR", folder);
        EXPECT_THAT(call("QV_ExportFieldContents", "text"), FailsWith(error)) << folder;
    }
}

} // namespace
} // namespace quilvane::test
