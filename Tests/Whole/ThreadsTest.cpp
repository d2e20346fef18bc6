#include "Whole/Workplace.h"

#include <iconv.h>

#include <latch>

namespace quilvane::test {
namespace {

using Threads = PluginTest;

/// glibc loads a text conversion module at its first use and unloads it soon after its last, under the loader's lock.
/// The thread sanitizer takes that lock too while it reports a race, even one that it then suppresses, and the two can
/// deadlock. Holding a conversion for each module that the examples use keeps them loaded for the whole test.
class LoadedConversions {
public:
    LoadedConversions()
    {
        for (const char* const encoding : {"UTF-16", "ISO-8859-1"})
            conversions_.push_back(iconv_open(encoding, "UTF-8"));
    }
    ~LoadedConversions()
    {
        for (const auto conversion : conversions_)
            if (conversion != reinterpret_cast<iconv_t>(-1))
                iconv_close(conversion);
    }
    LoadedConversions(const LoadedConversions&) = delete;
    LoadedConversions& operator=(const LoadedConversions&) = delete;

private:
    std::vector<iconv_t> conversions_;
};

TEST_F(Threads, EightMixAllFunctionsWhileAnotherDeliversIdleCalls)
{
    constexpr int kUsers = 8;
    constexpr std::size_t kRounds = 3;
    const LoadedConversions conversions;
    const Workplace workplace;
    const auto& examples = Examples();
    {
        const std::jthread idler([&](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(1)))
                plugin.idle();
        });
        std::latch start(kUsers);
        std::vector<std::jthread> users;
        for (int user = 0; user < kUsers; ++user) {
            users.emplace_back([&, user] {
                start.arrive_and_wait();
                // At first all do the same, and so meet in each library's first use. Later each takes its own way.
                for (std::size_t round = 0; round < kRounds; ++round) {
                    for (std::size_t step = 0; step < examples.size(); ++step)
                        workplace.expect_right(examples[(step + round * user) % examples.size()], user);
                }
            });
        }
    }
    plugin.idle();
    EXPECT_EQ(call("QV_FileMakerSQL", "SELECT name FROM sqlite_master ORDER BY name", "", " ").text(),
              "t0 t1 t2 t3 t4 t5 t6 t7");
}

} // namespace
} // namespace quilvane::test
