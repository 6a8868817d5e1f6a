/*
 * Guards the drawing of codes with an exclusive lock on one byte of the table's file. Acquire
 * opens a new descriptor and retries TryLock on it until the time-out; the descriptor reaches fd_
 * only once the lock is held, so fd_ >= 0 means held. Release closes it.
 */
#include "registry/code_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "data/retry_clock.h"
#include "platform/db/file_lock.h"

namespace registry {
namespace {

// Beside the engine's open marker and structure byte, never one of them.
constexpr off_t kCodeLockByte = db::kOpenMarker + 0x100;

bool TryLock(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kCodeLockByte;
  fl.l_len = 1;
  int rc;
  // A signal can interrupt the call, which says nothing about the lock.
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

CodeLock::CodeLock(std::string tablePath) : path_(std::move(tablePath)) {}

CodeLock::~CodeLock() { Release(); }

bool CodeLock::Acquire(unsigned timeoutSeconds) {
  // Acquiring twice does not nest: one Release drops the lock.
  if (fd_ >= 0) return true;
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const int seconds = static_cast<int>(timeoutSeconds == 0 ? 5 : timeoutSeconds);
  if (!data::RetryFor(seconds, [fd] { return TryLock(fd); })) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void CodeLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the description drops its lock
  fd_ = -1;
}

}  // namespace registry
