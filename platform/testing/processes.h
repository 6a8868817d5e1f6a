// Test helper: several processes started at the same moment, as several
// workstations working on one data folder at once.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

// Forks `processes` children and releases them together (each waits for its
// byte on a shared pipe, so none starts before all exist). Child `index`
// (0-based) runs `child(index)` and exits with what it returns (0-255); it
// never returns into the test. Gives each child's exit status in order, -1 for
// one that did not exit normally; empty when a child could not be started.
// `prepare(index)`, when given, runs in the child before the release (opening
// tables, say, so that the work itself starts at the same moment): the
// children are released once every one has prepared; a false result ends
// the child with 254.
std::vector<int> RunTogether(int processes, const std::function<int(int index)>& child,
                             const std::function<bool(int index)>& prepare = {});

// Another workstation holding something while the test goes on: a child
// process runs `take`, which opens and locks what it holds and returns it
// (null when it failed); the child keeps it until LetGo or the object's end,
// when it exits and its locks go with it.
class HoldingProcess {
 public:
  explicit HoldingProcess(const std::function<std::shared_ptr<void>()>& take);
  ~HoldingProcess();
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;

  // The child holds what it took.
  bool ready() const { return ready_; }
  // Ends the hold and waits until the child has gone.
  void LetGo();

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool ready_ = false;
};

// Runs `child` in a forked process as a user whom permission bits bind:
// when the tests run as root (as CI runs them), the child first becomes the
// unprivileged user "nobody" (uid and gid 65534, no supplementary groups),
// so a folder it may not write is one it cannot write. The folders it works
// in must let others in. Gives the child's exit status (0-255; 253 when it
// could not give up root), -1 when it did not exit normally.
int RunUnprivileged(const std::function<int()>& child);

}  // namespace testing_support
