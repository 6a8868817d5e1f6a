#include "duedates/core/todo_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include "data/retry_clock.h"
#include "platform/db/file_lock.h"

namespace duedates {

TodoFileLock::TodoFileLock(const std::string& todoPath, TodoLock which, int seconds,
                           const std::function<void()>& waiting)
    : fd_(::open(todoPath.c_str(), O_RDWR | O_CLOEXEC)), byte_(static_cast<uint32_t>(which)) {
  if (fd_ < 0) return;
  held_ = data::RetryFor(seconds, [&] {
    if (db::TryRecordLock(fd_, byte_).ok()) return true;
    if (waiting) waiting();
    return false;
  });
}

TodoFileLock::~TodoFileLock() {
  if (fd_ < 0) return;
  // Unlocked before the close, while fd_ is still valid.
  if (held_) db::UnlockRecord(fd_, byte_);
  ::close(fd_);
}

}  // namespace duedates
