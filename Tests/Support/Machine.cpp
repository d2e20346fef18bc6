/*
 * Runs shell commands, handles files and scratch folders, and changes settings of the process for
 * as long as a guard object lives. RunCommand keeps a command's three streams as files in a
 * scratch folder of its own, and OutputOf builds on it. Guards save the earlier state when made
 * and restore it when destroyed, so those for the same setting must be nested.
 */
#include "Support/Machine.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quilvane::test {

namespace fs = std::filesystem;

CommandResult RunCommand(const std::string& command, std::string_view input)
{
    const ScratchFolder streams;
    // The brackets make the redirections hold for a whole list of commands. The newline keeps a
    // shell comment at the end of the command from swallowing the closing bracket.
    const auto redirected = "(" + command + "\n) <" + ShellQuoted(streams.write("in", input)) + " >" +
                            ShellQuoted(streams / "out") + " 2>" + ShellQuoted(streams / "err");
    const int status = std::system(redirected.c_str());
    // A shell ended by a signal has no exit status and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(streams / "out"), ReadFile(streams / "err")};
}

std::string OutputOf(const std::string& command, std::string_view input)
{
    auto [status, out, err] = RunCommand(command, input);
    if (status != 0)
        throw std::runtime_error(command + " ended with status " + std::to_string(status) + ": " + err + out);
    return out;
}

std::string ShellQuoted(std::string_view text)
{
    std::string word = "'";
    // Inside single quotes only the quote itself is special, so it closes the word, adds an
    // escaped quote and opens the word again: it's becomes 'it'\''s'.
    for (const char character : text)
        word += character == '\'' ? R"('\'')" : std::string(1, character);
    return word + "'";
}

std::string ReadFile(const std::string& path)
{
    const std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    // An empty file inserts nothing and sets the failbit of content, but str() still gives the
    // empty text.
    content << file.rdbuf();
    return std::move(content).str();
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder));
    // The iterator's order is unspecified, so tests can compare the list only once it is sorted.
    std::ranges::sort(names);
    return names;
}

ScratchFolder::ScratchFolder() : path_(fs::temp_directory_path() / "quilvane-test-XXXXXX")
{
    // Replaces the six X in place, so path_ then holds the real name.
    if (!mkdtemp(path_.data()))
        throw std::runtime_error("cannot make " + path_);
    // The folder is made for its owner alone; opening it lets a test that has become another user
    // write here.
    fs::permissions(path_, fs::perms::all);
}

ScratchFolder::~ScratchFolder()
{
    // A test may have closed folders that only root could then empty.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // The iterator enters a folder only after this body has run, so the permissions come in
        // time. The status of the link itself is asked, because changing permissions would
        // otherwise reach through a link to its target.
        if (fs::is_directory(entry.symlink_status(ignored)))
            fs::permissions(entry, fs::perms::owner_all, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::write(std::string_view name, std::string_view content) const
{
    const fs::path path = *this / name;
    fs::create_directories(path.parent_path());
    // A small text may still sit in the stream's buffer, so only the flush reveals a failed write.
    if (!(std::ofstream(path, std::ios::binary) << content).flush())
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

EnvironmentVariable::EnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name))
{
    // Copied before setenv, which may invalidate the pointer. Without a value, the destructor
    // removes the variable instead of leaving it empty.
    if (const char* const before = std::getenv(name_.c_str()))
        before_ = before;
    setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentVariable::~EnvironmentVariable()
{
    if (before_)
        setenv(name_.c_str(), before_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

UnprivilegedUser::UnprivilegedUser() : was_root_(geteuid() == 0)
{
    constexpr uid_t kNobody = 65534;
    // The group goes first, since the right to change it is lost with the user. The way back runs
    // in reverse for the same reason. Only effective IDs change, which is what permits a return to
    // root.
    if (was_root_ && (setegid(kNobody) != 0 || seteuid(kNobody) != 0))
        throw std::runtime_error("cannot become nobody");
}

UnprivilegedUser::~UnprivilegedUser()
{
    // A destructor should not throw, and later tests must not run on as the wrong user.
    if (was_root_ && (seteuid(0) != 0 || setegid(0) != 0))
        std::abort();
    prctl(PR_SET_DUMPABLE, 1); // Changing users clears this, and the leak detector needs it.
}

// By default SIGXFSZ ends the process; ignoring it lets the write fail with EFBIG instead.
FileSizeLimit::FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN))
{
    getrlimit(RLIMIT_FSIZE, &before_);
    // Only the soft limit is lowered, because an ordinary user could not raise the hard one again.
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
}

void OnStackOf(std::size_t bytes, std::function<void()> work)
{
    // pthread_create takes a plain function pointer, so the lambda captures nothing and gets the
    // work through its argument. The pointer to work stays valid because the thread is joined
    // before this function returns.
    const auto run = [](void* function) -> void* {
        (*static_cast<std::function<void()>*>(function))();
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, run, &work);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("Cannot start a thread");
    pthread_join(thread, nullptr);
}

} // namespace quilvane::test
