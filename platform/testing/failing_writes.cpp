#include "platform/testing/failing_writes.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace testing_support {
namespace {

enum class Mode { kPass, kFail, kKill };

std::atomic<Mode> mode{Mode::kPass};
std::atomic<uint64_t> seen{0};
std::atomic<uint64_t> from{0};
std::atomic<int> failure{0};
// Writes are counted only once a test has asked for it: telling a regular
// file from a pipe costs a system call per write, which the heavy table tests
// that merely link this helper would pay on every record.
std::atomic<bool> counting{false};

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether a write to `fd` may go ahead; false with errno set when it fails.
bool Allowed(int fd) {
  if (mode.load() == Mode::kPass && !counting.load()) return true;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
  const uint64_t n = ++seen;
  const Mode m = mode.load();
  if (m == Mode::kPass || n < from.load()) return true;
  if (m == Mode::kKill) ::raise(SIGKILL);
  errno = failure.load();
  return false;
}

}  // namespace

void FailWritesFrom(uint64_t nth, int error) {
  seen = 0;
  from = nth;
  failure = error;
  mode = Mode::kFail;
}

void KillAtWrite(uint64_t nth) {
  seen = 0;
  from = nth;
  mode = Mode::kKill;
}

void StopFailingWrites() {
  mode = Mode::kPass;
  seen = 0;
  counting = true;
}

uint64_t WritesSeen() { return seen.load(); }

}  // namespace testing_support

// The process's own definitions of the write calls come before the C
// library's, so the storage code of the test program reaches these.
extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static const auto next = testing_support::Next<ssize_t (*)(int, const void*, size_t)>("write");
  return testing_support::Allowed(fd) ? next(fd, buf, n) : -1;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static const auto next = testing_support::Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return testing_support::Allowed(fd) ? next(fd, buf, n, offset) : -1;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
  static const auto next = testing_support::Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return testing_support::Allowed(fd) ? next(fd, buf, n, offset) : -1;
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  static const auto next = testing_support::Next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
  return testing_support::Allowed(fd) ? next(fd, iov, count, offset) : -1;
}

int ftruncate(int fd, off_t length) {
  static const auto next = testing_support::Next<int (*)(int, off_t)>("ftruncate");
  return testing_support::Allowed(fd) ? next(fd, length) : -1;
}

int fsync(int fd) {
  static const auto next = testing_support::Next<int (*)(int)>("fsync");
  return testing_support::Allowed(fd) ? next(fd) : -1;
}

int fdatasync(int fd) {
  static const auto next = testing_support::Next<int (*)(int)>("fdatasync");
  return testing_support::Allowed(fd) ? next(fd) : -1;
}

}  // extern "C"
