// Another workstation's definitive print of a book, as a process of its own
// on the same data folder: it holds the book as the print run does, and
// after a while records its progress or is killed before recording. A sink
// starts it while a chosen question of this desk waits for the clerk.
#ifndef ZUBO_DOCUMENTS_LINES_PRINT_DESK_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_LINES_PRINT_DESK_TEST_SUPPORT_H_

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/rt/date.h"
#include "platform/rt/messages.h"
#include "settings/book_hold.h"
#include "settings/parac.h"

namespace documents::testsupport {

class OtherDeskPrint {
 public:
  // Starts the print of book `reg` ("G", "V", ...); returns once the book is
  // held. After `runs` it records its progress up to `to`, or is killed
  // when `to` is empty.
  OtherDeskPrint(const std::string& reg, const rt::Date& to,
                 std::chrono::milliseconds runs = std::chrono::milliseconds(800)) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const settings::BookHold print = settings::BookHold::ForPrint(reg);
      if (!print.Held()) ::_exit(2);
      const char took = 'p';
      if (::write(ready[1], &took, 1) != 1) ::_exit(3);
      std::this_thread::sleep_for(runs);
      if (to.IsEmpty()) ::raise(SIGKILL);
      ::_exit(settings::WriteRegisterProgress(reg, {to, 1, "1"}) ? 0 : 1);
    }
    ::close(ready[1]);
    char took = 0;
    held_ = pid_ > 0 && ::read(ready[0], &took, 1) == 1;
    ::close(ready[0]);
  }
  ~OtherDeskPrint() { Ended(); }
  OtherDeskPrint(const OtherDeskPrint&) = delete;
  OtherDeskPrint& operator=(const OtherDeskPrint&) = delete;

  bool Held() const { return held_; }
  // How the print ended: 0 recorded, -1 killed, else a failure.
  int Ended() {
    if (pid_ > 0) {
      int status = 0;
      end_ = ::waitpid(pid_, &status, 0) != pid_ ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return end_;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
  int end_ = -2;
};

// Passes every box on; the first question whose text holds `asked` starts
// `start` (the other desk's print) before the clerk answers it.
class StartAtQuestionSink : public rt::ForwardingSink {
 public:
  StartAtQuestionSink(rt::MessageSink& next, std::string asked, std::function<void()> start)
      : rt::ForwardingSink(next), asked_(std::move(asked)), start_(std::move(start)) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    if (start_ && text.find(asked_) != std::string_view::npos) std::exchange(start_, nullptr)();
    return rt::ForwardingSink::Ask(title, text, defaultYes);
  }

 private:
  std::string asked_;
  std::function<void()> start_;
};

}  // namespace documents::testsupport

#endif  // ZUBO_DOCUMENTS_LINES_PRINT_DESK_TEST_SUPPORT_H_
