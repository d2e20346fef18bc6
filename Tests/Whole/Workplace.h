#pragma once

#include "StandIn/Session.h"
#include "Support/PluginTest.h"
#include "Whole/Examples.h"

#include <cstdio>
#include <filesystem>

namespace quilvane::test {

/// What the examples need: a scratch working folder with their input files, an empty temporary folder, and web, FTP and
/// mail servers on loopback.
class Workplace {
public:
    Workplace();
    ~Workplace();
    Workplace(const Workplace&) = delete;
    Workplace& operator=(const Workplace&) = delete;

    /// A session for the user with this one-digit number, whose name `$me` is "t" and that digit.
    host::Session session(int user) const;

    /// Runs an example, and expects it to give what it should.
    void expect_right(const Example& example, int user) const;

    /// The files in the temporary folder, and the process's open descriptors.
    std::vector<std::string> leftovers() const;

private:
    ScratchFolder scratch_;
    std::filesystem::path former_folder_ = std::filesystem::current_path();
    std::unique_ptr<FILE, int (*)(FILE*)> servers_;
    std::vector<std::string> addresses_;
    EnvironmentVariable temporary_folder_;
    EnvironmentVariable no_proxy_{"no_proxy", "*"};
};

} // namespace quilvane::test
