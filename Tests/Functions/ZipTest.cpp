#include "Support/PluginTest.h"

#include <cerrno>

namespace quilvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Archives : public PluginTest {
protected:
    /// A tree with names that a careless reader of paths would change, an empty file and an archive of its own.
    void make_tree() const
    {
        for (const auto* name : {"tree/é/😀.txt", "tree/~/a:b", "tree/~x", "tree/a..b/$HOME", "tree/.hidden"})
            scratch.write(name, name);
        scratch.run(
            "cd tree && mkdir empty && touch nothing && seq 30000 > numbers && zip -q - numbers | cat > in.zip");
    }

    /// An archive of entries that `zip` would refuse to make.
    std::string archive_of(const std::string& name) const
    {
        scratch.run("/usr/bin/python3 -c 'import sys, zipfile\n"
                    "with zipfile.ZipFile(\"made.zip\", \"w\") as z: z.writestr(sys.argv[1], \"new\")' " +
                    ShellQuoted(name));
        return scratch / "made.zip";
    }

    std::string names_in(const std::string& archive) const { return scratch.run("unzip -Z1 " + archive); }

    /// Names with accents and emoji must survive programs that know no character set beyond ASCII.
    EnvironmentVariable plain_locale{"LC_ALL", "C"};
};

TEST_F(Archives, OursAreReadByUnzip)
{
    make_tree();
    EXPECT_EQ(call("QV_Zip", scratch / "tree").number(), 0);
    for (const std::string locale : {"C", "C.UTF-8"}) {
        const auto unzip = "LC_ALL=" + locale + " unzip";
        EXPECT_EQ(scratch.run(unzip + " -tq tree.zip >&2 && rm -rf out && " + unzip +
                              " -q tree.zip -d out && diff -r tree out/tree"),
                  "")
            << locale;
    }
    EXPECT_EQ(call("QV_Unzip", scratch / "tree.zip", scratch / "again").number(), 0);
    EXPECT_EQ(scratch.run("diff -r tree again/tree"), "");
}

TEST_F(Archives, ThoseOfZipAreExtracted)
{
    make_tree();
    for (const auto* command :
         {"zip -qr in/a.zip tree", "zip -qr0 - tree | cat > in/a.zip", "zip -qr -fd in/a.zip tree",
          "zip -qr -fz in/a.zip tree", "echo comment | zip -qrz in/a.zip tree"}) {
        SCOPED_TRACE(command);
        scratch.run(std::string("rm -rf in && mkdir in && ") + command);
        scratch.write("in/tree/numbers", "old");
        EXPECT_EQ(call("QV_Unzip", scratch / "in/a.zip").number(), 0);
        EXPECT_EQ(scratch.run("diff -r tree in/tree"), "");
    }
}

TEST_F(Archives, OnlyNamesInUTF8AreMarkedSo)
{
    // A Linux name is any bytes: here ASCII, UTF-8, Latin-1 and an encoded surrogate, which UTF-8 does not allow.
    for (const auto* name : {"d/plain.txt", "d/café.txt", "d/\xE9.txt", "d/\xED\xA0\x80.txt"})
        scratch.write(name, name);
    EXPECT_EQ(call("QV_Zip", scratch / "d", scratch / "ours.zip").number(), 0);
    scratch.run("zip -qr theirs.zip d");

    // Each entry's name, its UTF-8 mark in the directory and in its own header, and its content. With "decoded", the
    // marks are whether Python decodes the name as UTF-8.
    const auto entries = [&](const std::string& archive, const std::string& marks) {
        return scratch.run(R"(/usr/bin/python3 -c 'import struct, sys, zipfile
def is_utf8(name):
    try:
        return bool(name.decode("utf-8"))
    except UnicodeDecodeError:
        return False
data = open(sys.argv[1], "rb").read()
with zipfile.ZipFile(sys.argv[1]) as z:
    for entry in sorted(z.infolist(), key=lambda entry: entry.orig_filename):
        marks = entry.flag_bits & 0x800, struct.unpack_from("<H", data, entry.header_offset + 6)[0] & 0x800
        name = entry.orig_filename.encode("utf-8" if marks[0] else "cp437")
        if sys.argv[2] == "decoded":
            marks = 2 * (0x800 if is_utf8(name) else 0,)
        print(name, *marks, z.read(entry))' )" +
                           archive + ' ' + marks);
    };
    // `zip` marks no name; the names and contents are its own, and UTF-8 names are marked, as Python marks them.
    EXPECT_EQ(entries("ours.zip", "stored"), entries("theirs.zip", "decoded"));

    for (const std::string locale : {"C", "C.UTF-8"})
        EXPECT_EQ(scratch.run("rm -rf out && LC_ALL=" + locale + " unzip -q ours.zip -d out && diff -r d out/d"), "");
    EXPECT_EQ(call("QV_Unzip", scratch / "ours.zip", scratch / "again").number(), 0);
    EXPECT_EQ(scratch.run("diff -r d again/d"), "");
}

TEST_F(Archives, ItemsArePackedByNameAndTheLastOfOneNameWins)
{
    const auto items =
        scratch.write("x/B", "b") + '\r' + scratch.write("x/a", "first") + '\r' + scratch.write("y/a", "last");
    const auto duplicate = call("QV_Zip", items);
    EXPECT_THAT(duplicate, FailsWith(12));
    EXPECT_EQ(duplicate.result.number.value, 12);
    EXPECT_EQ(scratch.run("unzip -p y/a.zip a && unzip -p y/a.zip B"), "lastb");

    EXPECT_THAT(call("QV_Zip", items + '\r' + scratch / "an-absent-one", scratch / "part.zip"), FailsWith(ENOENT));
    EXPECT_EQ(names_in("part.zip"), "a\n");

    scratch.run("rm y/a.zip");
    EXPECT_EQ(call("QV_Zip", scratch / "y/.\r" + scratch / "x/").number(), 0);
    EXPECT_EQ(names_in("x.zip"), "x/\nx/B\nx/a\ny/\ny/a\n");
}

TEST_F(Archives, AreNotPackedIntoThemselves)
{
    scratch.write("tree/file", "text");
    scratch.run("ln -s . tree/back");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(call("QV_Zip", scratch / "tree", scratch / "tree/./a.zip").number(), 0);
        EXPECT_EQ(names_in("tree/a.zip"), "tree/\ntree/back/\ntree/file\n");
    }
}

TEST_F(Archives, FailedPackingLeavesTheOldOne)
{
    const auto archive = scratch.write("old.zip", "old");
    scratch.write("a\\b", "");
    const auto file = scratch.write("file", OutputOf("seq 30000"));
    scratch.run("ln -s old.zip link && mkdir pipes && mkfifo pipes/pipe && touch locked && chmod 0 locked && chmod 666 "
                "old.zip");
    const auto before = ListFolder(scratch.path());

    const std::pair<std::string, int> failures[] = {
        {"", ENOENT},
        {scratch / "absent\r" + file, ENOENT},
        {file + '\r', -1},
        {file + '\r' + archive, EINVAL},
        {scratch / "link", EINVAL},
        {scratch / "pipes", -1},
        {"/dev/zero", -1},
        {scratch / "a\\b", -1},
        {file + '\r' + scratch / "locked", -1},
    };
    for (const UnprivilegedUser user; const auto& [items, error] : failures)
        EXPECT_THAT(call("QV_Zip", items, archive), FailsWith(error)) << items;
    EXPECT_THAT(call("QV_Zip", file, scratch / "absent/a.zip"), FailsWith(ENOENT));
    EXPECT_THAT(call("QV_Zip", file, "/dev/full"), FailsWith(ENOSPC));
    {
        const FileSizeLimit full_disk(5000);
        EXPECT_THAT(call("QV_Zip", file, archive), FailsWith(EFBIG));
    }
    EXPECT_EQ(ReadFile(archive), "old");
    EXPECT_EQ(ListFolder(scratch.path()), before);
}

TEST_F(Archives, WhatIsNoWholeArchiveIsRefused)
{
    scratch.write("a", "text");
    const auto whole = scratch.run("zip -q inner.zip a && zip -q0 outer.zip a inner.zip && cat outer.zip");
    for (std::size_t size = 0; size < whole.size(); ++size)
        ASSERT_THAT(call("QV_Unzip", scratch.write("in/cut.zip", whole.substr(0, size))), FailsWith(10200)) << size;
    EXPECT_THAT(ListFolder(scratch / "in"), ElementsAre("cut.zip"));

    // A self-extracting archive, which has a program before it, is refused too.
    scratch.run(
        "mkfifo pipe && seq 30000 > text && zip -q -P password secret.zip a && (echo stub; cat outer.zip) > sfx");
    for (const auto* name : {"text", "pipe", "in", "secret.zip", "sfx"})
        EXPECT_THAT(call("QV_Unzip", scratch / name), FailsWith(10200)) << name;
    EXPECT_THAT(call("QV_Unzip", scratch / "absent"), FailsWith(ENOENT));
    EXPECT_THAT(call("QV_Unzip", ""), FailsWith(-1));
    EXPECT_THAT(call("QV_Unzip", scratch / "outer.zip", scratch / "a/below"), FailsWith(-1));
    EXPECT_THAT(call("QV_Unzip", scratch.write("empty.zip", "PK\5\6" + std::string(18, '\0'))), Succeeds());
}

TEST_F(Archives, ADamagedDirectoryHidesNoEntry)
{
    const auto whole = scratch.run("touch aa bb && zip -qX good.zip aa bb && cat good.zip");
    constexpr int kCommentLength = 32, kName = 46;
    const auto first = whole.find("PK\1\2");
    // The first entry's comment swallows the second entry; the first entry's name becomes a folder's.
    for (const auto& [offset, byte, error] :
         {std::tuple{kCommentLength, char{kName + 2}, -1}, {kName + 1, '/', 10200}}) {
        auto bytes = whole;
        bytes[first + offset] = byte;
        EXPECT_THAT(call("QV_Unzip", scratch.write("in/bad.zip", bytes)), FailsWith(error));
    }
}

TEST_F(Archives, EntriesThatShareTheirDataAreRefused)
{
    // No program makes such archives, and through them a small file expands without the limit of deflating.
    scratch.run(R"(/usr/bin/python3 -W ignore -c 'import zipfile
with zipfile.ZipFile("shared.zip", "w") as z: z.writestr("a", "new"); z.writestr("a", "new")
data = bytearray(open("shared.zip", "rb").read())
second = data.rfind(b"PK\1\2")
data[second + 42:second + 46] = bytes(4)
open("shared.zip", "wb").write(data)' && mkdir out)");
    EXPECT_THAT(call("QV_Unzip", scratch / "shared.zip", scratch / "out"), FailsWith(10200));
    EXPECT_THAT(ListFolder(scratch / "out"), IsEmpty());
}

TEST_F(Archives, AFailedEntryStopsTheExtractionAndSparesTheOldFile)
{
    scratch.run("echo first > z && seq 30000 > m && echo last > a");
    for (const std::string level : {"0", "9"}) {
        auto bytes = scratch.run("rm -rf good.zip out && zip -q" + level + " good.zip z m a && cat good.zip");
        bytes[bytes.size() / 2] ^= 1;
        const auto old = scratch.write("out/m", "old");
        EXPECT_THAT(call("QV_Unzip", scratch.write("bad.zip", bytes), scratch / "out"), FailsWith(10200));
        {
            const FileSizeLimit full_disk(5000);
            EXPECT_THAT(call("QV_Unzip", scratch / "good.zip", scratch / "out"), FailsWith(10200));
        }
        EXPECT_THAT(ListFolder(scratch / "out"), ElementsAre("m", "z"));
        EXPECT_EQ(ReadFile(old), "old");
    }
}

TEST_F(Archives, NoEntryLandsOutsideTheFolder)
{
    scratch.run("mkdir outside out && cd out && ln -s ../outside folder && ln -s ../outside/file file && mkfifo pipe");
    const EnvironmentVariable home("HOME", scratch / "outside");
    const std::string names[] = {
        "../outside/a", "a/../../outside/a", "a/..", "../outside/a/", scratch / "outside/a", "~/a", "..\\outside\\a",
        "folder/a",     "./folder/a/",       "file", "pipe"};
    for (const auto& name : names)
        EXPECT_THAT(call("QV_Unzip", archive_of(name), scratch / "out"), FailsWith(10200)) << name;
    EXPECT_THAT(ListFolder(scratch / "outside"), IsEmpty());
    EXPECT_THAT(ListFolder(scratch / "out"), ElementsAre("file", "folder", "pipe"));
}

TEST_F(Archives, PathsMeanWhatTheyMeanToTheSystem)
{
    scratch.write("~/a\\b/c", "text");
    scratch.run("mkdir -p deep/er && ln -s deep/er link");
    EXPECT_EQ(
        scratch.run("HOME=/nowhere LC_ALL=C " + HostProgram() +
                    R"x( 'QV_Zip ( "~/a\\b/c" ; "é.zip" )' 'QV_Unzip ( "é.zip" )' 'QV_Unzip ( "é.zip" ; "~/😀" )')x"
                    R"x( 'QV_Unzip ( "é.zip" ; "link/.." )')x"),
        "0\n0\n0\n0\n");
    for (const auto* name : {"c", "~/😀/c", "deep/c"})
        EXPECT_EQ(ReadFile(scratch / name), "text");
}

} // namespace
} // namespace quilvane::test
