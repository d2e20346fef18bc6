// How the rate of small calls grows from one thread to eight, beside that of a loop that shares nothing.
// qv-host evaluates on one thread, so this calls the registered functions itself, as a server does.

#include "StandIn/LoadedPlugin.h"
#include "StandIn/Registry.h"
#include "StandIn/Session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr int kThreads = 8;
constexpr int kRuns = 5;

double Seconds(int threads, const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> running;
        while (std::ssize(running) < threads)
            running.emplace_back(work);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* job, const std::function<void()>& work)
{
    double gains[kRuns];
    std::ranges::generate(gains, [&] { return kThreads * Seconds(1, work) / Seconds(kThreads, work); });
    std::ranges::sort(gains);
    std::printf("| %s | %.1f× |\n", job, gains[kRuns / 2]);
}

void ReportCalls(const char* name, std::initializer_list<std::string_view> arguments)
{
    const auto function = host::FindFunction(name).value();
    Report(name, [&] {
        host::Values parameters;
        for (const auto argument : arguments)
            parameters.items.emplace_back(host::Text(argument));
        const host::Environment environment(&host::CurrentSession());
        for (int count = 0; count < 300'000; ++count) {
            host::Value result;
            if (function.body(function.id, environment, parameters, result) != 0)
                throw std::runtime_error(function.name + " failed");
        }
    });
}

} // namespace

int main()
{
    host::LoadedPlugin plugin;
    plugin.init();

    std::printf("| small calls | rate on %d threads, against one |\n|---|---|\n", kThreads);
    Report("a loop that shares nothing", [] {
        for (int count = 0; count < 500'000; ++count) {
            const host::Text text("converted there and back");
            if (text.utf8().empty())
                throw std::runtime_error("the conversion failed");
        }
    });
    ReportCalls("QV_ValuesUnique", {"b\ra\rb"});
    ReportCalls("QV_VariableSet", {"name", "value"});
    ReportCalls("QV_RegularExpression", {"ab12cd", "[0-9]+"});
    ReportCalls("QV_MessageDigest", {"abc"});
}
