#pragma once

#include "StandIn/Value.h"

#include <functional>
#include <map>
#include <string>

namespace host {

/// What the calculations of one thread share.
struct Session {
    std::uint64_t id = 0;
    std::map<std::string, Value> variables;
    /// The database that the latest SQL statement named.
    std::string database_name;
    /// When set, told the name and the answer of each plug-in function or script step that a calculation has called.
    std::function<void(const std::string& name, fmx::errcode answer)> on_answer;
};

/// The calling thread's session.
Session& CurrentSession();

struct Environment : fmx::ExprEnv {
    explicit Environment(Session* owner = nullptr) : session(owner) {}

    Session* session;
};

} // namespace host
