#pragma once

// Files, programs and settings of the machine that the tests run on.

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quilvane::test {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

/// Runs a command line in the shell.
CommandResult RunCommand(const std::string& command, std::string_view input = {});
/// The standard output of a command that must succeed.
std::string OutputOf(const std::string& command, std::string_view input = {});
/// The text as one word of a command line.
std::string ShellQuoted(std::string_view text);

/// Throws when the file cannot be read.
std::string ReadFile(const std::string& path);
/// Everything below a folder, as sorted relative paths.
std::vector<std::string> ListFolder(const std::string& folder);

/// A new folder that every user may write to, removed with all that it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + '/' + std::string(name); }
    /// Writes a file, with any folders that it needs, and gives its path.
    std::string write(std::string_view name, std::string_view content) const;
    /// Runs a command that must succeed in this folder, and gives its output.
    std::string run(const std::string& command) const
    {
        return OutputOf("cd " + ShellQuoted(path_) + " && " + command);
    }

private:
    std::string path_;
};

// Each of these changes the process for as long as it lives.

class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const std::string& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

/// Root is never refused, so a test of permissions acts as "nobody". Any other user stays who they are.
class UnprivilegedUser {
public:
    UnprivilegedUser();
    ~UnprivilegedUser();
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

private:
    bool was_root_;
};

/// A disk that fills up: writing a file beyond this size fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    sighandler_t handler_;
};

/// Runs `work` where the plug-in's per-thread state is new, and waits for it.
void OnNewThread(auto work)
{
    std::thread(work).join();
}

/// The same on a stack of that size, as a host may give its threads.
void OnStackOf(std::size_t bytes, std::function<void()> work);

} // namespace quilvane::test
