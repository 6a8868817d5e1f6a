#include "data/retry_clock.h"

#include <chrono>
#include <thread>

namespace data {
namespace retry_clock_internal {

class RealClock final : public RetryClock {
 public:
  int64_t Seconds() override {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  void Pause(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

RealClock& Real() {
  static RealClock clock;
  return clock;
}

RetryClock* installed = nullptr;

}  // namespace retry_clock_internal

RetryClock& CurrentRetryClock() {
  return retry_clock_internal::installed != nullptr ? *retry_clock_internal::installed
                                                    : retry_clock_internal::Real();
}

RetryClock* SetRetryClock(RetryClock* clock) {
  RetryClock* previous = retry_clock_internal::installed;
  retry_clock_internal::installed = clock;
  return previous;
}

bool RetryFor(int seconds, const std::function<bool()>& attempt) {
  RetryClock& clock = CurrentRetryClock();
  const int64_t start = clock.Seconds();
  for (;;) {
    if (attempt()) return true;
    // Test the time before pausing: a pause after the last attempt would
    // only delay the failure.
    if (clock.Seconds() - start >= seconds) return false;
    clock.Pause(500);
  }
}

}  // namespace data
