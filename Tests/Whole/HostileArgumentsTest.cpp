/*
 * Calls every registered function with hostile values and with damaged copies of good ones, and
 * checks that the answer agrees with the recorded error. The examples run first, to collect real
 * parameters and the files that these name. HostileCalls then combines good and bad values,
 * Harmless rewrites those that could reach outside, and each function gets a thread and a fresh
 * copy of the files. All of this happens in a child process, which reports by printing: the test
 * passes only if the child exits with 0 and has written nothing.
 */
#include "StandIn/Evaluator.h"
#include "StandIn/Registry.h"
#include "Whole/Workplace.h"

#include <unistd.h>

#include <iostream>
#include <limits>
#include <map>
#include <regex>

namespace quilvane::test {
namespace {

using namespace std::string_literals;

/// As paths, none of these leads out of the working folder.
std::vector<host::Value> HostileValues()
{
    // Only half of this is used below, which gives a compressed stream that begins well and ends
    // too early.
    const auto gzip = OutputOf("gzip", std::string(100'000, 'z'));
    // The s suffix keeps the bytes after a NUL, where a plain literal would end. The UTF-16 text
    // has its surrogates in the wrong order, so neither forms a pair. The number -2147483649 is
    // one below the smallest 32-bit integer, and 2147483647 is the largest.
    return {
        host::Value(),
        ToValue(""),
        ToValue("-"),
        ToValue("\r\r\n\r"),
        ToValue("%s%n\\\"'<&[{(*@=,;:$1###0###\0x"s),
        ToValue(std::string(300'000, 'A')),
        ToValue(std::string(50'000, '[')),
        ToValue(host::Text(std::u16string{u'a', 0xDC00, 0xFFFF, 0xD800})),
        ToValue(0),
        ToValue(-1),
        ToValue(-2147483649.0),
        ToValue(2147483647),
        ToValue(1e300),
        ToValue(std::numeric_limits<double>::quiet_NaN()),
        host::Value(host::Text("31.12.2026"), fmx::NativeType::kDate),
        ToValue(Container{}),
        ToValue(Container{{"FNAM", ""}, {"SIZE", "\1"}, {"MAIN", "MAIN"}}),
        ToValue(Container{{"FNAM", "cut"}, {"ZLIB", gzip.substr(0, gzip.size() / 2)}}),
        ToValue(Container{{"\0\xFF\r\n"s, "\xFF\xD8\xFF\0"s}}),
        ToValue(FileContainer("large", std::string(300'000, '\xFF'))),
    };
}

/// A good value cut short, and with a wrong byte at one of several places.
std::vector<host::Value> Damaged(const host::Value& good)
{
    // A container is damaged in its last stream and keeps only that one, under a plain file name.
    // Any other value is damaged as text.
    const auto& streams = good.container.streams;
    const auto bytes = streams.empty() ? good.text.utf8() : *streams.back().bytes;
    std::vector<host::Value> values;
    // The step gives at most eight positions: 20 bytes have a step of 3 and are hit at 0, 3, 6 and
    // so on to 18. Adding 1 keeps the step above zero for short values, which would otherwise loop
    // forever. An empty value gives no damaged ones.
    for (std::size_t position = 0; position < bytes.size(); position += bytes.size() / 8 + 1) {
        // For "abc" the first position gives an empty text and a copy whose first byte is 0x7F,
        // the second gives "a" and a copy with its middle byte changed.
        for (const auto& damaged : {bytes.substr(0, position), std::string(bytes).replace(position, 1, 1, '\x7F')}) {
            values.push_back(streams.empty() ? ToValue(damaged)
                                             : ToValue(Container{{"FNAM", "a"}, {streams.back().type, damaged}}));
        }
    }
    return values;
}

/// Keeps addresses on loopback, and commands and pauses harmless.
host::Value Harmless(const host::Function& function, std::size_t index, host::Value value, const host::Value& web)
{
    // The prototype tells which functions take an address: those whose first parameter has a name
    // that starts with url.
    if (index == 0 && function.prototype.find("( url") != std::string::npos) {
        const auto address = value.text.utf8();
        const bool is_local = std::regex_search(address.substr(0, 40), std::regex(R"(^[a-z]+://127\.0\.0\.1:\d+/)"));
        // Whatever is not clearly local becomes a path on the test's own web server, so "-" is
        // requested as /- there.
        return is_local ? value : host::Value(web.text + host::Text("/") + value.text);
    }
    // The shell's : command ignores its arguments, so the quoted text is passed along but never
    // run. c_str() ends the text at its first NUL.
    if (index == 0 && function.name == "QV_ExecuteSystemCommand")
        return ToValue(": " + ShellQuoted(value.text.utf8().c_str()));
    // 1e300 becomes 1. Negative numbers and NaN stay as they are, because std::min returns its
    // first argument unless the second is smaller.
    if (function.name == "QV_Pause")
        return ToValue(std::min(value.number.value, 1.0));
    return value;
}

/// For each function that the examples call, the parameters of the call that has the most.
std::map<std::string, host::Values> GoodCalls(const Workplace& workplace)
{
    // An entry is made even for a call without parameters, so that contains() later tells whether
    // an example calls the function at all.
    std::map<std::string, host::Values> calls;
    auto session = workplace.session(0);
    // Among calls of equal length the first is kept. QV_CurlSetOption is called with two, one and
    // no parameters, and the pair with CURLOPT_REFERER stays.
    session.on_answer = [&](const host::Answer& answer) {
        if (auto& kept = calls[answer.name]; answer.parameters.items.size() > kept.items.size())
            kept = answer.parameters;
    };
    // This also fills the folder t0, and the kept parameters name files in it. The caller
    // therefore has to save that folder after this call.
    for (const auto& example : Examples()) {
        for (const auto& calculation : example.calculations)
            host::EvaluateOrAssign(calculation, session);
    }
    return calls;
}

/// Every hostile value in all places at once, and in each single place of a good call.
std::vector<host::Values> HostileCalls(const host::Function& function, const host::Values& good,
                                       const std::vector<host::Value>& hostile)
{
    std::vector<host::Values> calls;
    // A function that takes a fixed number of parameters gets these calls twice, and one that
    // takes none is simply called without any.
    for (const auto& value : hostile) {
        for (const auto count : {function.minimum, function.maximum})
            calls.emplace_back(std::vector(count, value));
    }
    // With the 20 hostile values, a good call of two parameters adds 2 * (20 + at most 16) calls
    // to the 40 above. If no example calls the function, good is empty and nothing is added.
    for (std::size_t index = 0; index < good.items.size(); ++index) {
        for (const auto& values : {hostile, Damaged(good.items[index])}) {
            for (const auto& value : values)
                calls.emplace_back(good).items[index] = value;
        }
    }
    return calls;
}

/// Says on standard error what is wrong.
void CallEveryFunction(const Workplace& workplace)
{
    namespace fs = std::filesystem;
    const auto hostile = HostileValues();
    const UnprivilegedUser user;
    auto good = GoodCalls(workplace);
    auto places = workplace.session(0).variables;
    fs::rename("t0", "good files");
    // The comparison is by body and not by name, so every function that shares this one is excused
    // from having an example. value() throws if the function is no longer registered.
    const auto not_offered = host::FindFunction("QV_OpenURL").value().body;

    for (const auto& function : host::Functions()) {
        if (function.maximum > 0 && function.body != not_offered && !good.contains(function.name))
            std::cerr << "no example calls " << function.name << '\n';
        // An earlier function may have deleted or overwritten files that the good parameters name,
        // so each function starts from the saved copy.
        fs::remove_all("t0");
        fs::copy("good files", "t0", fs::copy_options::recursive);
        // What one function has set, such as a proxy, must not decide where another connects to.
        OnNewThread([&] {
            // Harmless looks for addresses only in url parameters. A mail server is set beforehand
            // instead, so the loopback one is chosen here for the functions that send.
            Call("QV_SMTPServer", Parameters("127.0.0.1", places["mail_port"]));
            for (auto& parameters : HostileCalls(function, good[function.name], hostile)) {
                for (std::size_t index = 0; auto& value : parameters.items)
                    value = Harmless(function, index++, value, places["web"]);
                Call("QV_OKButton", Parameters()); // Clears the last error.
                // The comparison turns into -1 or 0: with error 7 recorded the answer has to be
                // -1, and without an error it has to be 0. An answer of 0 with an error recorded
                // is printed, and so fails the test.
                if (const auto outcome = Call(function.name, parameters); outcome.answer != -(outcome.error != 0))
                    std::cerr << function.name << ": " << testing::PrintToString(outcome) << '\n';
            }
        });
    }
}

using HostileArguments = PluginTest;

// A crash in any function ends only the child, and EXPECT_EXIT reports it as a wrong exit status.
// The matcher compares all that the child wrote to standard error with an empty text.
TEST_F(HostileArguments, GetAnAnswerFromEveryFunctionAndNothingIsPrinted)
{
    const Workplace workplace;
    const auto in_child = [&] {
        // The child inherits text that the parent has buffered but not yet written. It has to go
        // out before the streams are joined, or it would count as output of the plug-in.
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        CallEveryFunction(workplace);
        // Exiting flushes standard output, by now the same as standard error, so text still in its
        // buffer counts too. The stack is not unwound, so the child does not run the destructor of
        // the parent's Workplace.
        std::exit(0);
    };
    EXPECT_EXIT(in_child(), testing::ExitedWithCode(0), testing::Eq(""));
}

} // namespace
} // namespace quilvane::test
