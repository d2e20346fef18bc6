#include "Core/QVGzip.h"

#include "Core/QVError.h"
#include "Support/Machine.h"

#include <gtest/gtest.h>

namespace quilvane::test {
namespace {

using namespace std::string_literals;

TEST(Gzip, WritesWhatGzipReads)
{
    for (const auto& data : {""s, "x"s, OutputOf("seq 100000")}) {
        NoError();
        const auto compressed = CompressContainerStream(data);
        EXPECT_EQ(g_last_error, 0);
        EXPECT_EQ(OutputOf("gzip -d", AsText(compressed)), data);
    }
}

TEST(Gzip, ExpandsWholeStreamsAndReportsDamagedOnes)
{
    const auto abc = OutputOf("gzip", "abc");
    const std::string repeated(500'000, 'r');
    const std::tuple<const char*, std::string, std::string, int> cases[] = {
        {"nothing", "", "", 0},
        {"much from little", OutputOf("gzip", repeated), repeated, 0},
        {"zlib framing", "\x78\x9C\x4B\x4C\x4A\x06\x00\x02\x4D\x01\x27"s, "abc", 0},
        {"two members and trailing bytes", abc + abc + "trailing", "abcabc", 0},
        {"cut short", abc.substr(0, abc.size() - 4), "abc", -5},
        {"second member cut short", abc + abc.substr(0, 5), "abc", -5},
        {"wrong check sum", abc.substr(0, abc.size() - 8) + "????\3\0\0\0"s, "", -3},
        {"plain text", "not compressed", "", -3},
    };
    for (const auto& [name, input, expected, error] : cases) {
        NoError();
        EXPECT_EQ(AsText(UncompressContainerStream(input)), expected) << name;
        EXPECT_EQ(g_last_error, error) << name;
    }
}

TEST(Gzip, ASuccessKeepsAnEarlierError)
{
    RecordError(10);
    UncompressContainerStream(CompressContainerStream("abc"s));
    EXPECT_EQ(g_last_error, 10);
}

} // namespace
} // namespace quilvane::test
