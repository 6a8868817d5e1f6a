// The clock of the waiting loops of the open checks and the lock helpers:
// whole seconds of wall-clock time and a 500 ms pause between attempts.
// The program uses the real clock; tests install one that advances faster
// so that a five-second wait is checked without sleeping five seconds.
#ifndef ZUBO_DATA_RETRY_CLOCK_H_
#define ZUBO_DATA_RETRY_CLOCK_H_

#include <cstdint>
#include <functional>

namespace data {

class RetryClock {
 public:
  virtual ~RetryClock() = default;
  // Wall-clock time in whole seconds; only differences are used, so a wait
  // across midnight counts on.
  virtual int64_t Seconds() = 0;
  // Blocks the calling thread (no window events are processed).
  virtual void Pause(int milliseconds) = 0;
};

// The clock in use: the installed one, else the real clock.
RetryClock& CurrentRetryClock();

// Installs `clock` (nullptr: the real clock again) and returns the previous
// one. The caller keeps ownership.
RetryClock* SetRetryClock(RetryClock* clock);

class ScopedRetryClock {
 public:
  explicit ScopedRetryClock(RetryClock& clock) : previous_(SetRetryClock(&clock)) {}
  ~ScopedRetryClock() { SetRetryClock(previous_); }
  ScopedRetryClock(const ScopedRetryClock&) = delete;
  ScopedRetryClock& operator=(const ScopedRetryClock&) = delete;

 private:
  RetryClock* previous_;
};

// Tries `attempt` at once and then every 500 ms while fewer than `seconds`
// whole seconds have passed since the first attempt; true as soon as an
// attempt succeeds. A limit of N seconds thus waits between N-1 and N
// seconds of real time; a limit of 0 makes exactly one attempt.
bool RetryFor(int seconds, const std::function<bool()>& attempt);

}  // namespace data

#endif  // ZUBO_DATA_RETRY_CLOCK_H_
