// Test helper: several processes started at the same moment, as several
// workstations working on one data folder at once.
#pragma once

#include <functional>
#include <vector>

namespace testing_support {

// Forks `processes` children and releases them together (each waits for its
// byte on a shared pipe, so none starts before all exist). Child `index`
// (0-based) runs `child(index)` and exits with what it returns (0-255); it
// never returns into the test. Gives each child's exit status in order, -1 for
// one that did not exit normally; empty when a child could not be started.
// `prepare(index)`, when given, runs in the child before the release (opening
// tables, say, so that the work itself starts at the same moment); a false
// result ends the child with 254.
std::vector<int> RunTogether(int processes, const std::function<int(int index)>& child,
                             const std::function<bool(int index)>& prepare = {});

}  // namespace testing_support
