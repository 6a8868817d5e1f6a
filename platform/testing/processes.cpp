#include "platform/testing/processes.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace testing_support {

std::vector<int> RunTogether(int processes, const std::function<int(int index)>& child,
                             const std::function<bool(int index)>& prepare) {
  int go[2];
  int ready[2];
  if (pipe(go) != 0) return {};
  if (pipe(ready) != 0) {
    close(go[0]);
    close(go[1]);
    return {};
  }
  std::vector<pid_t> children;
  bool started = true;
  for (int p = 0; p < processes; ++p) {
    const pid_t pid = fork();
    if (pid < 0) {
      started = false;
      break;
    }
    if (pid == 0) {
      close(go[1]);
      close(ready[0]);
      if (prepare && !prepare(p)) _exit(254);
      // Prepared: said to the parent, which releases nobody before every
      // child has prepared (or died), so that no child's work meets another
      // one still preparing.
      const char one = 1;
      if (write(ready[1], &one, 1) != 1) _exit(255);
      close(ready[1]);
      char c = 0;
      if (read(go[0], &c, 1) != 1) _exit(255);
      _exit(child(p));
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(ready[1]);
  // Every child writes its byte and closes its end, or dies: the pipe
  // reaches its end once all are prepared or gone.
  size_t prepared = 0;
  char byte = 0;
  while (prepared < children.size()) {
    const ssize_t n = read(ready[0], &byte, 1);
    if (n == 1) {
      ++prepared;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(ready[0]);
  // Children that exist are released even when one could not be started, so
  // none is left waiting.
  const std::string start(children.size(), '\0');
  ssize_t written = 0;
  while (written < static_cast<ssize_t>(start.size())) {
    const ssize_t n = write(go[1], start.data() + written, start.size() - written);
    if (n <= 0) break;
    written += n;
  }
  close(go[1]);
  std::vector<int> statuses;
  for (const pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      statuses.push_back(-1);
    } else {
      statuses.push_back(WEXITSTATUS(status));
    }
  }
  if (!started) return {};
  return statuses;
}

HoldingProcess::HoldingProcess(const std::function<std::shared_ptr<void>()>& take) {
  int ready[2];
  int hold[2];
  if (pipe(ready) != 0) return;
  if (pipe(hold) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    close(hold[1]);
    const std::shared_ptr<void> held = take();
    const char c = held ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    // Held until the test lets go or ends: the write end then closes.
    char none = 0;
    while (read(hold[0], &none, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  hold_ = hold[1];
  char c = 0;
  ready_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == '1';
  close(ready[0]);
}

HoldingProcess::~HoldingProcess() { LetGo(); }

void HoldingProcess::LetGo() {
  if (hold_ >= 0) close(hold_);
  hold_ = -1;
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  ready_ = false;
}

int RunUnprivileged(const std::function<int()>& child) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(253);
    _exit(child());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
