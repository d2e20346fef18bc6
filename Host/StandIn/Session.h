#pragma once

#include "StandIn/Value.h"

#include <functional>
#include <map>
#include <string>

namespace host {

/// What a plug-in function or a script step has answered.
struct Answer {
    const std::string& name;
    const Values& parameters;
    fmx::errcode code;
};

/// What the calculations of one thread share.
struct Session {
    std::uint64_t id = 0;
    std::map<std::string, Value> variables;
    /// The database that the latest SQL statement named.
    std::string database_name;
    /// When set, told of each call that a calculation makes.
    std::function<void(const Answer&)> on_answer;
};

/// The calling thread's session.
Session& CurrentSession();

struct Environment : fmx::ExprEnv {
    explicit Environment(Session* owner = nullptr) : session(owner) {}

    Session* session;
};

} // namespace host
