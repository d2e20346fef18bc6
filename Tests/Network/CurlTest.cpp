/*
 * Checks how the outcome of a transfer reaches the plug-in's last error, with file URLs so that no
 * server is needed.
 */
#include "Network/QVCurl.h"

#include "Support/Machine.h"

#include <gtest/gtest.h>

namespace quilvane::test {
namespace {

TEST(Curl, PublishesAFailureButNeverErasesAnEarlierError)
{
    const ScratchFolder scratch;
    const auto url = "file://" + scratch.write("file", "data");
    const auto transfer = [](const std::string& address) {
        QVCurl curl;
        curl.easy_setopt(CURLOPT_URL, address.c_str());
        Attempt([&] { curl.perform(); });
    };

    NoError();
    // An error set beforehand shows that a successful transfer leaves it alone, while the failing
    // one below replaces it.
    RecordError(kMissingDataError);
    transfer(url);
    EXPECT_EQ(g_last_error, kMissingDataError);

    transfer(url + ".missing");
    EXPECT_EQ(g_last_error, CURLE_FILE_COULDNT_READ_FILE);
    NoError();
}

} // namespace
} // namespace quilvane::test
