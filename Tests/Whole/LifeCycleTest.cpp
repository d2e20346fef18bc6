/*
 * Loads and unloads the plug-in within the test process and checks what stays behind: its mapping,
 * its files and descriptors, its hooks in shared libraries, and changes to process-wide settings.
 * One test repeats the whole cycle with threads that end before each shutdown, one unloads while
 * threads still hold state, and one compares the settings before and after. Each makes its
 * Workplace first, so the folder and the servers outlast every plug-in loaded there.
 */
#include "StandIn/Evaluator.h"
#include "Whole/Workplace.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxslt/xsltutils.h>
#include <openssl/rand.h>

#include <clocale>
#include <latch>

namespace quilvane::test {
namespace {

// Linux lists each mapped file by its path here. Looking there shows whether the library has
// really gone, since closing its handle does not unmap it while something else still keeps it
// loaded.
bool IsLoaded()
{
    return ReadFile("/proc/self/maps").find(host::LoadedPlugin::file().native()) != std::string::npos;
}

// Runs on the calling thread, so whatever the plug-in keeps for a thread belongs to the caller's.
void RunExamples(const Workplace& workplace, int user)
{
    for (const auto& example : Examples())
        workplace.expect_right(example, user);
}

/// As a host that has these libraries too: it would crash on a handler or a table of ours that they still held.
void UseTheLibraries()
{
    // The default error handlers of libxml2 and libxslt print to standard error. The text below
    // can arrive there only if no other handler is still installed, and a handler inside the
    // unloaded plug-in would be a jump into unmapped memory.
    testing::internal::CaptureStderr();
    EXPECT_EQ(xmlReadMemory("<", 1, nullptr, nullptr, 0), nullptr);
    xsltTransformError(nullptr, nullptr, nullptr, "from the host");
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("from the host"));
    unsigned char byte;
    // OpenSSL calls through its current table of random functions, so a table that was left
    // registered would be used here.
    EXPECT_EQ(RAND_bytes(&byte, 1), 1);
    curl_easy_cleanup(curl_easy_init());
}

/// What the process has set that is not the plug-in's to change.
std::string HostSettings()
{
    // With a null locale, setlocale only reports the current one. The C++ global locale is kept
    // separately and is added by name.
    auto settings = std::filesystem::current_path().native() + std::setlocale(LC_ALL, nullptr) + std::locale().name();
    sigset_t blocked;
    // A null new set or action makes this call and sigaction only read. The mask is that of the
    // calling thread, so a comparison means something only if both texts are made on the same
    // thread.
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    // Signals 1 to 31 are the standard ones. Each adds its number, whether it is blocked, and the
    // address of its handler, so a handler that was merely replaced shows up as well.
    for (int signal = 1; signal < 32; ++signal) {
        struct sigaction action;
        sigaction(signal, nullptr, &action);
        settings += testing::PrintToString(
            std::tuple(signal, sigismember(&blocked, signal), reinterpret_cast<void*>(action.sa_handler)));
    }
    return settings;
}

// Covers four loads with two starts each, one as client and one as server, so state that survives
// a shutdown meets the next start and state that survives unloading meets the next load.
TEST(LifeCycle, ThePluginIsUnloadedAndLoadedAgainAndAgain)
{
    const Workplace workplace;
    std::vector<std::string> after_first;
    for (int cycle = 0; cycle < 4; ++cycle) {
        {
            host::LoadedPlugin plugin;
            for (int start = 0; start < 2; ++start) {
                plugin.init({.application = start == 0 ? host::kClientApplication : host::kServerApplication});
                // The examples' thread ends before the shutdown, which is the simple order. The
                // next test covers the other one.
                OnNewThread([&] { RunExamples(workplace, 0); });
                plugin.shutdown();
            }
        }
        ASSERT_FALSE(IsLoaded());
        UseTheLibraries();
        // The first cycle sets the baseline, because libraries may open something once and keep
        // it. A descriptor lost in every cycle makes the list longer from the second one on.
        if (cycle == 0)
            after_first = workplace.leftovers();
        EXPECT_EQ(workplace.leftovers(), after_first);
    }
}

// The threads end only after the library is gone, so any clean-up that the plug-in had left to the
// end of a thread would run code that is no longer mapped.
TEST(LifeCycle, ThreadsOutliveThePlugin)
{
    const Workplace workplace;
    for (int cycle = 0; cycle < 3; ++cycle) {
        // The optional lets the plug-in be destroyed in the middle of the block, while the threads
        // are still alive.
        std::optional<host::LoadedPlugin> plugin(std::in_place);
        plugin->init();
        std::latch used(2), unloaded(1);
        std::vector<std::jthread> users;
        for (int user = 0; user < 2; ++user) {
            users.emplace_back([&, user] {
                RunExamples(workplace, user);
                // Each thread ends with something of every kind still set.
                auto session = workplace.session(user);
                host::Evaluate(R"(QV_SMTPAddAttachment ( QV_FileImport ( "a.xsd" ) ) & QV_StackPush ( "s" ; 1 )
                    & QV_ArraySetFromValueList ( 1 ) & QV_XeroSetTokens_Deprecated ( "key" ; "key" )
                    & QV_ScriptStepInstall ( "" ; "" ; $number ; "" ; 1 ) & QV_CurlSetOption ( "CURLOPT_PORT" ; 1 )
                    & QV_FileMakerSQL ( "DROP TABLE never" ))",
                               session);
                used.count_down();
                unloaded.wait();
            });
        }
        // The order is the point of the test: both threads have set their state, the plug-in goes,
        // the threads are released, and clear() joins them. Only then can leftovers and the
        // libraries be checked.
        used.wait();
        plugin.reset();
        unloaded.count_down();
        users.clear();
        // leftovers() drops the plug-in's two folders themselves, so a name that still starts with
        // this is something left inside them, such as an attachment.
        EXPECT_THAT(workplace.leftovers(), Not(testing::Contains(testing::StartsWith("Quilvane"))));
        UseTheLibraries();
    }
}

TEST(LifeCycle, TheHostsSignalsLocaleFolderAndRandomNumbersAreLeftAlone)
{
    const Workplace workplace;
    // Seeding twice with 1 makes the next number known. If anything in the process draws from
    // std::rand in between, the last check sees the second number of the series or a later one.
    std::srand(1);
    const int first_number = std::rand();
    std::srand(1);
    // Taken after the Workplace is made, because that changes the current folder.
    const auto before = HostSettings();
    {
        host::LoadedPlugin plugin;
        plugin.init();
        // Called directly and not on a new thread, so that a change to this thread's signal mask
        // would be seen.
        RunExamples(workplace, 0);
    }
    EXPECT_EQ(HostSettings(), before);
    EXPECT_EQ(std::rand(), first_number);
}

} // namespace
} // namespace quilvane::test
