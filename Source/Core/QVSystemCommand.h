#pragma once

#include <string>

namespace quilvane {

class SystemCommand {
public:
    /// Has the shell run `command` and gives its standard output. The command shares the host's environment, working
    /// folder and standard error, but not its input, its other descriptors or its signal settings.
    ///
    /// A `timeout` that is not negative allows the command that many milliseconds in all. Then it is killed, with the
    /// processes that it started, and kCommandTimeoutError is thrown. A command that fails throws its exit status, or
    /// the signal that ended it (plus 128 for a core dump).
    static std::string run_with_popen(const std::string& command, long timeout);
};

} // namespace quilvane
