// What qv-host cannot stage. The tests against servers are in Tests/Network.

#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

class Transfer : public PluginTest {
protected:
    // Declared before url, which is built from it; members are initialized in declaration order.
    const std::string file = scratch.write("file", "old");
    const std::string url = "file://" + file;
};

TEST_F(Transfer, DoesNotUploadAContainerThatCannotBeRead)
{
    for (const auto* function : {"QV_HTTP_PUTData", "QV_FTP_Upload"}) {
        EXPECT_THAT(call(function, url, Container{{"FNAM", "a"}}), FailsWith(10));
        EXPECT_THAT(call(function, url, Container{{"FNAM", "a"}, {"ZLIB", "damaged"}}), FailsWith(-3));
    }
    EXPECT_EQ(ReadFile(file), "old");
    // A sound container does get through, so the unchanged file above is owed to the containers
    // and not to the URL.
    EXPECT_THAT(call("QV_FTP_Upload", url, FileContainer("a", "new")), Succeeds());
    EXPECT_EQ(ReadFile(file), "new");
}

TEST_F(Transfer, KeepsTheOldFileWhenTheDiskFillsUp)
{
    const auto large = scratch.write("large", std::string(100'000, 'a'));
    const FileSizeLimit limit(50'000);
    EXPECT_THAT(call("QV_HTTP_GET_File", "file://" + large, file), FailsWith(23));
    EXPECT_EQ(ReadFile(file), "old");
}

TEST_F(Transfer, KeepsSettingsAndTracePerThread)
{
    OnNewThread([&] {
        // The range skips the first byte, so "old" arrives as "ld".
        call("QV_CurlSetOption", "CURLOPT_RANGE", "1-");
        EXPECT_EQ(call("QV_HTTP_GET", url).text(), "ld");
        const auto trace = call("QV_CurlTrace").text();
        EXPECT_NE(trace, "");
        OnNewThread([&] {
            // The inner thread sees neither the trace nor the range, and its own requests leave
            // the outer trace unchanged below.
            EXPECT_EQ(call("QV_CurlTrace").text(), "");
            EXPECT_EQ(call("QV_HTTP_GET", url).text(), "old");
            EXPECT_THAT(call("QV_HTTP_GET", url + ".missing"), FailsWith(37));
        });
        EXPECT_EQ(call("QV_CurlTrace").text(), trace);
    });
}

} // namespace
} // namespace quilvane::test
