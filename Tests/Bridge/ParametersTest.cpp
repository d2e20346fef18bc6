#include "Bridge/QVParameters.h"

#include "Bridge/QVHostHelpers.h"
#include "Core/QVError.h"
#include "Core/QVTextEncoding.h"
#include "StandIn/Faults.h"
#include "StandIn/Session.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

TEST(Parameters, AnAbsentOneGivesItsDefault)
{
    const auto given = Parameters(3.9, 0, "a\0b"s, "😀", "1\r\r2.5");
    EXPECT_EQ(ParameterAsLong(given, 0, 75), 3);
    EXPECT_EQ(ParameterAsLong(given, 5, 75), 75);
    EXPECT_EQ(ParameterAsIndex(given, 1), SIZE_MAX);
    EXPECT_EQ(ParameterAsIndex(given, 5, 1), 0);
    EXPECT_FALSE(ParameterAsBoolean(given, 1, true));
    EXPECT_TRUE(ParameterAsBoolean(given, 5, true));
    EXPECT_EQ(ParameterAsUTF8String(given, 2, "default"), "a");
    EXPECT_EQ(ParameterAsUTF8String(given, 5, "default"), "default");
    EXPECT_THAT(ParameterAsWideString(given, 3), ElementsAre(0xD83D, 0xDE00));
    EXPECT_THAT(ParameterAsVectorDouble(given, 4), ElementsAre(1, 2.5));
    EXPECT_THAT(ParameterAsVectorChar(given, 5), IsEmpty());
}

TEST(Parameters, AFailureOfTheHostIsNotTakenForAnAbsentOne)
{
    const auto given = Parameters("text");
    for (int n = 1;; ++n) {
        const host::FailingCall failure(n, fmx::ErrorSlot::kOutOfMemory);
        const auto error = Attempt([&] { ParameterAsUTF8String(given, 0), ParameterAsLong(given, 0); });
        EXPECT_EQ(error, failure.happened() ? 7 : 0) << n;
        if (!failure.happened())
            break;
    }
}

TEST(Parameters, AContainerGivesItsPreferredStream)
{
    const auto packed = OutputOf("gzip", "packed");
    const std::tuple<const char*, Container, std::string, int> cases[] = {
        {"a file before sound", {{"snd ", "sound"}, {"FILE", "file"}}, "file", 0},
        {"anything before a JPEG", {{"FNAM", "n"}, {"FORK", "f"}, {"JPEG", "j"}, {"PNGf", "png"}}, "png", 0},
        {"the last JPEG", {{"JPEG", "first"}, {"SIZE", "1234"}, {"JPEG", "last"}}, "last", 0},
        {"what MAIN names", {{"FILE", "file"}, {"MAIN", "GIFf"}, {"GIFf", "gif"}}, "gif", 0},
        {"MAIN names nothing", {{"MAIN", "GIF"}, {"FILE", "file"}}, "file", 0},
        {"MAIN names itself", {{"MAIN", "MAIN"}}, "", 10},
        {"compressed", {{"FNAM", "n"}, {"ZLIB", packed}}, "packed", 0},
        {"ZLIB marks the whole container", {{"FILE", "plain"}, {"ZLIB", packed}}, "", -3},
        {"no content", {{"FNAM", "n"}, {"SIZE", "1234"}}, "", 10},
    };
    for (const auto& [name, container, expected, error] : cases) {
        NoError();
        EXPECT_EQ(AsText(ParameterAsVectorChar(Parameters(container), 0)), expected) << name;
        EXPECT_EQ(g_last_error, error) << name;
    }
}

TEST(Parameters, AFileNameComesFromAContainerOrAPath)
{
    const auto given = Parameters(FileContainer("image:a:b.jpg", ""), Container{{"FILE", ""}}, "/a/é😀.txt", "/a/");
    EXPECT_EQ(ParameterFileName(given, 0), "a:b.jpg");
    EXPECT_EQ(ParameterFileName(given, 1), "");
    EXPECT_EQ(ParameterFileName(given, 2), "é😀.txt");
    EXPECT_EQ(ParameterFileName(given, 3), ".");
}

TEST(Parameters, FilesAndContainersGiveTheSameRangesInAnyLocale)
{
    const EnvironmentVariable locale("LC_ALL", "C");
    const ScratchFolder scratch;
    const EnvironmentVariable temporary("TMPDIR", scratch.path());
    const auto given = Parameters(scratch.write("é😀", "a\rb\rc"), FileContainer("n", "a\rb\rc"));
    NoError();
    for (const unsigned index : {0, 1}) {
        EXPECT_EQ(ParameterPathOrContainerAsUTF8(given, index), "a\rb\rc");
        EXPECT_EQ(ParameterPathOrContainerAsUTF8(given, index, {0, 2}), "\rc");
        EXPECT_EQ(ParameterPathOrContainerAsUTF8(given, index, {2, 2}, "\r"), "b\r");
    }
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("é😀"));
}

TEST(Parameters, LinesOfAContainerFailRatherThanComeOutWrong)
{
    const auto error_of = [](const Container& container) {
        Guarded([&] { ParameterPathOrContainerAsUTF8(Parameters(container), 0, {1, 1}, "\r"); });
        return g_last_error;
    };
    OnNewThread([&] {
        g_text_encoding = "ISO-8859-1";
        EXPECT_EQ(error_of(FileContainer("n", "日本\r")), EILSEQ);
    });
    const FileSizeLimit full_disk(1000);
    EXPECT_EQ(error_of(FileContainer("n", std::string(2000, '\r'))), EFBIG);
}

TEST(Parameters, EditANameValueMap)
{
    std::map<std::string, std::string> map;
    set_name_value_pair(Parameters("gone", "1"), map);
    set_name_value_pair(Parameters("empty", ""), map);
    set_name_value_pair(Parameters("gone"), map);
    EXPECT_THAT(map, ElementsAre(Pair("empty", "")));
    set_name_value_pair(Parameters(), map);
    EXPECT_THAT(map, IsEmpty());
}

TEST(HostHelpers, TheHostsTemporaryPathLosesItsVolume)
{
    const EnvironmentVariable temporary("TMPDIR", "/tmp/S10");
    EXPECT_EQ(GetFileMakerTemporaryDirectory(host::Environment(&host::CurrentSession())), "/tmp/S10/");
}

} // namespace
} // namespace quilvane::test
