#include "Output.h"
#include "StandIn/Evaluator.h"
#include "StandIn/LoadedPlugin.h"

#include <charconv>
#include <clocale>
#include <iostream>

namespace host {

namespace {

constexpr std::string_view kHelp = R"(Usage: qv-host [option ...] [calculation ...]

Loads Quilvane.fmx into a stand-in for its host and evaluates each calculation, or without any each line of standard
input. All run on one thread, and the plug-in gets an idle call after each.

  --server               act as a server instead of a client
  --extension-version N  the extension version to announce (default 62)
  --json                 print one line of JSON per calculation or function
  --list                 print the prototypes of the registered functions
  --help                 print this text

A calculation is made of
  12  1.5  True  False   numbers and truth values
  "text"  ¶              text, with \" and \\ inside the quotes; ¶ is a carriage return, inside or outside them,
                         and \¶ inside them a ¶ of the text; a backslash before any other character stays
  &  + - * /  ( )        joining and arithmetic
  Char ( n )             the character with that code
  Get ( TemporaryPath )  the host's temporary folder: "/Volume" and then
                         $TMPDIR (/tmp where it is unset or empty), ending in "/"
  QV_Name ( a ; b )      a function of the plug-in; one without parameters needs no parentheses
  Step ( id ; a ; b )    an installed script step
  $name                  the value, of any type, that an earlier `$name = calculation` kept

A value is printed with carriage returns as line ends, a container as its streams with their sizes, an assignment not
at all. A function that fails gives its name and error code on standard error; the run goes on and ends with status 1.
A calculation that does not parse gives its position and ends the run with status 2.

With --json a calculation gives {"answer":0,"type":"text","value":"..."}. The answer is what the last plug-in function
called returned; a failure shows only there, with no message on standard error and status 0 at the end of the run,
and QV_GetLastError tells its code. The type is text, number, container (the value is a list of
{"type":"FILE","base64":"..."}) or none (no result, or an assignment).
)";

constexpr int kFunctionFailed = 1;
constexpr int kUnusableInput = 2;

struct Options {
    HostDetails details;
    bool json = false;
    bool list = false;
    bool help = false;
    std::vector<std::string_view> calculations;
};

Options ParseOptions(std::span<char*> arguments)
{
    Options options;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string_view argument = *next++;
        if (argument == "--server") {
            options.details.application = kServerApplication;
        } else if (argument == "--extension-version") {
            const std::string_view number = next == arguments.end() ? "" : *next++;
            if (std::from_chars(number.begin(), number.end(), options.details.extension_version) !=
                std::from_chars_result{number.end(), std::errc()})
                throw std::invalid_argument("--extension-version needs a number");
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--list") {
            options.list = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument.starts_with("--")) {
            throw std::invalid_argument("unknown option " + std::string(argument) + "; see --help");
        } else {
            options.calculations.push_back(argument);
        }
    }
    return options;
}

/// Evaluates calculations one after the other and prints what they give.
class Runner {
public:
    Runner(LoadedPlugin& plugin, bool json) : plugin_(plugin), json_(json)
    {
        session_.on_answer = [this](const Answer& answer) { note(answer); };
    }
    ~Runner() { session_.on_answer = nullptr; }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    void run(std::string_view line)
    {
        answer_ = 0;
        const Value value = EvaluateOrAssign(line, session_);
        if (json_)
            PrintAsJSON(std::cout, answer_, value);
        else
            PrintForPeople(std::cout, value);
        std::cout.flush();
        plugin_.idle();
    }

    int exit_status() const { return failed_ ? kFunctionFailed : 0; }

private:
    void note(const Answer& answer)
    {
        answer_ = answer.code;
        if (answer_ == 0 || json_)
            return;
        failed_ = true;
        Session unobserved;
        std::cerr << answer.name << " failed with error " << Evaluate("QV_GetLastError", unobserved).text.utf8()
                  << '\n';
    }

    LoadedPlugin& plugin_;
    Session& session_ = CurrentSession();
    bool json_;
    fmx::errcode answer_ = 0;
    bool failed_ = false;
};

int Run(const Options& options)
{
    if (options.help) {
        std::cout << kHelp;
        return 0;
    }

    LoadedPlugin plugin;
    if (plugin.init(options.details) <= 0)
        throw std::runtime_error("the plug-in could not start");

    Runner runner(plugin, options.json);
    if (options.list) {
        for (const auto& function : Functions()) {
            if (options.json)
                PrintAsJSON(std::cout, function);
            else
                std::cout << function.prototype << '\n';
        }
    } else if (options.calculations.empty()) {
        for (std::string line; std::getline(std::cin, line);) {
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                runner.run(line);
        }
    }
    for (const auto calculation : options.calculations)
        runner.run(calculation);

    if (!std::cout.flush())
        throw std::runtime_error("cannot write to standard output");
    return runner.exit_status();
}

} // namespace

} // namespace host

int main(int argc, char** argv)
try {
    // A real host runs in its user's locale, and the plug-in has to cope with that.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    return host::Run(host::ParseOptions({argv + 1, argv + argc}));
} catch (const host::CalculationError& error) {
    std::cerr << "qv-host: position " << error.position << ": " << error.what() << '\n';
    return host::kUnusableInput;
} catch (const std::exception& error) {
    std::cerr << "qv-host: " << error.what() << '\n';
    return host::kUnusableInput;
}
