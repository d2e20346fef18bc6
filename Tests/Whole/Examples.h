#pragma once

#include <string>
#include <vector>

namespace quilvane::test {

/// Calculations that all succeed, and one that gives the same value as the last of them.
///
/// They can use the variables of a Workplace. Each keeps to files below the folder `$me`, puts `$me` into whatever the
/// plug-in keeps for it, and can be run again and again.
struct Example {
    std::string name;
    std::vector<std::string> calculations;
    std::string expected;
};

/// Between them they call every function that does any work.
const std::vector<Example>& Examples();

} // namespace quilvane::test
