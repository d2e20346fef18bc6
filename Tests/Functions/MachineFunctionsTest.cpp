/*
 * Runs the plugin's functions for shell commands, clocks, pauses, the host name and the text
 * encoding, and compares them with what the system's own tools report. Commands go through the
 * fixture's shell, whose optional second argument is a time-out in milliseconds. Several tests
 * change the state of the process, such as signal handlers, the signal mask or the time zone, and
 * confine the change to a thread or a scope or undo it at the end.
 */
#include "Support/PluginTest.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quilvane::test {
namespace {

using namespace std::chrono_literals;

class MachineFunctions : public PluginTest {
protected:
    static Outcome shell(const auto&... arguments) { return call("QV_ExecuteSystemCommand", arguments...); }
};

/// Waits a while for a process to end. One whose parent has gone is not ours to reap.
bool Ends(const std::string& process)
{
    // Looks up to 500 times, 10 ms apart, which makes about five seconds before the process counts
    // as still running.
    for (int look = 0; look < 500; ++look, std::this_thread::sleep_for(10ms)) {
        std::string status;
        // The state letter follows the command's name, which stands in parentheses. A missing file
        // means that the process is gone, and Z that it has ended but has not been reaped, which
        // counts as ended too.
        if (!std::getline(std::ifstream("/proc/" + process + "/stat"), status) || status.find(") Z") != status.npos)
            return true;
    }
    return false;
}

TEST_F(MachineFunctions, ACommandGivesItsOutputOrItsFailure)
{
    EXPECT_EQ(shell("").text(), "");
    // A negative time-out must not count as one that has already passed.
    EXPECT_EQ(shell("echo é; sleep 0.05", -5).text(), "é\n");
    // The output is 588,895 bytes, far more than a pipe holds by default, so it has to be read
    // while the command still runs.
    EXPECT_EQ(shell("seq 100000", 60'000).text(), OutputOf("seq 100000"));
    // The error is the exit status, or the number of the signal that ended the shell. The last
    // command succeeds, but its single byte 0xFF cannot occur in UTF-8. Output written before a
    // failure is dropped.
    const std::pair<const char*, int> failures[] = {{"echo dropped; exit 3", 3},
                                                    {"no-such-program 2>&1", 127},
                                                    {"kill -TERM $$", SIGTERM},
                                                    {R"(printf '\377')", 10100}};
    for (const auto& [command, error] : failures)
        EXPECT_THAT(shell(command), AllOf(FailsWith(error), HasNoResult())) << command;
}

TEST_F(MachineFunctions, TheTimeOutIsOneDeadlineForTheWholeCommand)
{
    // The four commands are silent, fall silent after some output, close their output long before
    // they end, and never stop writing. A time-out that began anew with each read would never
    // expire for the last one.
    for (const auto command : {"sleep 60", "printf part; sleep 60", "exec >&-; sleep 60", "while echo x; do :; done"})
        EXPECT_THAT(shell(command, 100), AllOf(FailsWith(12000), HasNoResult())) << command;
}

TEST_F(MachineFunctions, ATimeOutStopsEverythingThatTheCommandStarted)
{
    // The timeout program moves itself into a process group of its own, so stopping the shell's
    // group alone would miss it. The colon at the end keeps the shell from replacing itself with
    // the last command.
    EXPECT_THAT(shell("cd " + ShellQuoted(scratch.path()) +
                          "; printf $$ > shell; sleep 60 & printf $! > child;"
                          "timeout 60 sh -c 'printf $$ > other_group; exec sleep 60'; :",
                      1000),
                FailsWith(12000));
    // The shell is the plugin's own child and must have been reaped when the call returns, since
    // even a zombie would still have this folder.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + ReadFile(scratch / "shell")));
    EXPECT_TRUE(Ends(ReadFile(scratch / "child")));
    EXPECT_TRUE(Ends(ReadFile(scratch / "other_group")));
}

TEST_F(MachineFunctions, ACommandThatEndedInTimeSucceedsHoweverLateWeLook)
{
    // The command interrupts our wait with a signal, whose handler holds us up until after the deadline.
    struct sigaction hold_up = {}, before = {};
    // The handler is installed without SA_RESTART, so the signal interrupts a waiting call instead
    // of having it resume unnoticed.
    hold_up.sa_handler = [](int) { sleep(1); };
    sigaction(SIGUSR1, &hold_up, &before);
    // The signal comes after about 50 ms and the handler returns after about 1050 ms, past the
    // deadline of 700 ms, while the command was done at about 100 ms. Its 43,893 bytes fit into a
    // pipe, so it can end while nobody reads.
    EXPECT_EQ(shell("sleep 0.05; kill -USR1 $PPID; sleep 0.05; seq 9000", 700).text(), OutputOf("seq 9000"));
    sigaction(SIGUSR1, &before, nullptr);
}

TEST_F(MachineFunctions, ACommandGetsNoInputDescriptorsOrSignalSettingsFromTheHost)
{
    // The host program runs as a process of its own with text waiting on its input. The cat must
    // find its input at an end and not take that text.
    EXPECT_EQ(OutputOf(HostProgram() + R"( 'QV_ExecuteSystemCommand ( "cat; echo end" )')", "the host's"), "end\n");

    // Opened without O_CLOEXEC, so a child would inherit it unless the plugin prevents that.
    const int inheritable = open("/dev/null", O_RDONLY);
    // The colon keeps the shell alive beside ls, so that the listing shows the shell's descriptors
    // and not those of ls.
    EXPECT_EQ(shell("ls /proc/$$/fd; :").text(), "0\n1\n2\n");
    close(inheritable);

    // Ignored signals and blocked ones both stay so across exec. The shell can die of this signal
    // only if the plugin resets the two.
    const auto handler = signal(SIGUSR2, SIG_IGN);
    OnNewThread([] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        EXPECT_THAT(shell("kill -USR2 $$"), FailsWith(SIGUSR2));
    });
    signal(SIGUSR2, handler);
}

TEST_F(MachineFunctions, TheClocksCountFromTheYearOne)
{
    // From the start of year 1 to 1970 there are 719,162 days of 86,400 seconds.
    constexpr double kSecondsBefore1970 = 62'135'596'800;
    const auto now = [] { return std::stod(OutputOf("date +%s")) + kSecondsBefore1970; };
    // Neither zone has daylight saving time, so the offsets hold on any day of the year.
    for (const auto& [zone, minutes] : {std::pair{"Asia/Kolkata", 330}, {"Pacific/Honolulu", -600}}) {
        const EnvironmentVariable in_zone("TZ", zone);
        const double before = now();
        const double utc = call("QV_TimeUTCMilliseconds").number() / 1000;
        const double local = call("QV_TimeCurrentMilliseconds").number() / 1000;
        // date drops the fraction of the second, so the upper bound needs one second more.
        const auto meanwhile = AllOf(testing::Ge(before), testing::Le(now() + 1));
        EXPECT_THAT(utc, meanwhile);
        EXPECT_THAT(local - minutes * 60, meanwhile);
        EXPECT_EQ(call("QV_TimeZoneOffset").number(), minutes);
    }
}

TEST_F(MachineFunctions, APauseLastsAtLeastAsLongAsAsked)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(call("QV_Pause", 50), AllOf(Succeeds(), HasNoResult()));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    // A negative pause succeeds like any other.
    EXPECT_THAT(call("QV_Pause", -5), Succeeds());
}

TEST_F(MachineFunctions, TheMachineHasItsHostName)
{
    EXPECT_EQ(call("QV_GetMachineName").text() + '\n', OutputOf("uname -n"));
}

TEST_F(MachineFunctions, AnUnknownEncodingIsBothTheResultAndTheError)
{
    // The thread of its own keeps a change of encoding away from the tests that follow.
    OnNewThread([] {
        EXPECT_EQ(call("QV_SetTextEncoding", "ISO-8859-1").number(), 0);
        const auto refused = call("QV_SetTextEncoding", "no such encoding");
        EXPECT_THAT(refused, FailsWith(EINVAL));
        EXPECT_EQ(refused.result.number.value, EINVAL);
        EXPECT_EQ(call("QV_SetTextEncoding").number(), 0);
    });
}

} // namespace
} // namespace quilvane::test
