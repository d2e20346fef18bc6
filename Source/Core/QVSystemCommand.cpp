#include "Core/QVSystemCommand.h"

#include "Core/QVError.h"
#include "Core/QVFile.h"
#include "Core/QVMemory.h"
#include "Core/QVOwned.h"

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace quilvane {

namespace {

using namespace std::chrono;

/// A command that never stops writing must not take all of the host's memory.
constexpr std::size_t kMostOutput = 1 << 30;

class Deadline {
public:
    /// A negative time-out never passes.
    explicit Deadline(long timeout) : exists_(timeout >= 0), end_(steady_clock::now() + milliseconds(timeout)) {}

    bool exists() const { return exists_; }
    bool has_passed() const { return milliseconds_left() == 0; }
    /// As poll takes them: -1 stands for no end.
    int milliseconds_left() const
    {
        return exists_ ? static_cast<int>(std::max(ceil<milliseconds>(end_ - steady_clock::now()), 0ms).count()) : -1;
    }

private:
    bool exists_;
    steady_clock::time_point end_;
};

/// For the calls that answer an error code instead of setting errno.
void Check(int error)
{
    if (error != 0)
        throw QVPlugin_Exception(error);
}

/// Starts the shell as the leader of a new session, by which the processes that it starts can be told later.
pid_t SpawnShell(const std::string& command, const QVFile& output)
{
    posix_spawn_file_actions_t files;
    Check(posix_spawn_file_actions_init(&files));
    const Owned<posix_spawn_file_actions_t, posix_spawn_file_actions_destroy> files_owner(&files);
    Check(posix_spawn_file_actions_adddup2(&files, output.descriptor(), STDOUT_FILENO));
    Check(posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    Check(posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1));

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_t settings;
    Check(posix_spawnattr_init(&settings));
    const Owned<posix_spawnattr_t, posix_spawnattr_destroy> settings_owner(&settings);
    Check(posix_spawnattr_setsigmask(&settings, &none));
    Check(posix_spawnattr_setsigdefault(&settings, &all));
    Check(posix_spawnattr_setflags(&settings, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

    const char* const arguments[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t shell = 0;
    Check(posix_spawn(&shell, "/bin/sh", &files, &settings, const_cast<char* const*>(arguments), environ));
    return shell;
}

void KillSession(pid_t leader) noexcept
{
    killpg(leader, SIGKILL);

    // Some programs, `timeout` for one, move to a process group of their own. No system call lists those.
    const Owned<DIR, closedir> processes(opendir("/proc"));
    while (const dirent* entry = processes ? readdir(processes.get()) : nullptr) {
        const pid_t process = std::atoi(entry->d_name);
        if (const pid_t group = getpgid(process); group > 1 && getsid(process) == leader)
            killpg(group, SIGKILL);
    }
}

/// A running command. Unless it has been seen to end, it is killed with the object.
class Process {
public:
    Process(const std::string& command, const QVFile& output) : id_(SpawnShell(command, output)) {}
    ~Process()
    {
        if (ended_)
            return;
        KillSession(id_);
        TEMP_FAILURE_RETRY(waitpid(id_, nullptr, 0));
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    /// Waits for the end and gives the command's error code.
    int wait(const Deadline& deadline)
    {
        // waitpid has no time-out, and SIGCHLD belongs to the host.
        for (auto pause = 100us;; pause = std::min<microseconds>(2 * pause, 10ms)) {
            const bool last_look = deadline.has_passed();
            int status = 0;
            if (const auto answer = TEMP_FAILURE_RETRY(waitpid(id_, &status, deadline.exists() ? WNOHANG : 0))) {
                ended_ = true;
                return answer < 0 ? kUnexpectedError : WIFEXITED(status) ? WEXITSTATUS(status) : status;
            }
            if (last_look)
                return kCommandTimeoutError;
            std::this_thread::sleep_for(pause);
        }
    }

private:
    pid_t id_;
    bool ended_ = false;
};

void Append(std::string_view piece, std::string& output)
{
    const auto size = output.size() + piece.size();
    if (size > kMostOutput)
        throw std::bad_alloc();
    if (size > output.capacity()) {
        std::string larger;
        ReserveLarge(larger, std::min(4 * size, kMostOutput));
        output.swap(larger.append(output));
    }
    output += piece;
}

std::string ReadToEnd(const QVFile& pipe, const Deadline& deadline)
{
    std::string output;
    for (char piece[16384];;) {
        const bool too_late = deadline.has_passed();
        pollfd watched{pipe.descriptor(), POLLIN, 0};
        if (TEMP_FAILURE_RETRY(poll(&watched, 1, deadline.milliseconds_left())) < 0)
            ThrowSystemError();
        // Once the pipe is closed, all the output has arrived, however late we come to read it.
        if (watched.revents == 0 || (too_late && !(watched.revents & POLLHUP)))
            throw QVPlugin_Exception(kCommandTimeoutError);

        const auto count = TEMP_FAILURE_RETRY(read(pipe.descriptor(), piece, sizeof piece));
        if (count < 0)
            ThrowSystemError();
        if (count == 0)
            return output;
        Append({piece, static_cast<std::size_t>(count)}, output);
    }
}

} // namespace

std::string SystemCommand::run_with_popen(const std::string& command, long timeout)
{
    if (command.empty())
        return {};

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        ThrowSystemError();
    const QVFile our_end(ends[0]);
    QVFile their_end(ends[1]);
    Process process(command, their_end);
    their_end.close();

    const Deadline deadline(timeout);
    auto output = ReadToEnd(our_end, deadline);
    Check(process.wait(deadline));
    return output;
}

} // namespace quilvane
