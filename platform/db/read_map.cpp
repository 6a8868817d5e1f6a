#include "platform/db/read_map.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/fs_kind.h"

namespace db {

namespace {

std::atomic<bool> g_mappedReads{true};

// Room left past the file's end when mapping, so that a growing file is
// remapped rarely; only address space, nothing is read there.
constexpr uint64_t kMinLength = 1u << 20;

// A read of a part of the mapping not touched yet costs a page fault (which
// maps the window of the file around it that the page cache holds); on some
// virtual machines a fault costs as much as mapping a hundred pages at once.
// Once reads have met kPopulateAfter windows of a file of at most
// kMaxPopulated bytes, every page of it the page cache holds is mapped in one
// call: an object that roams a big index (a repair, a long session) stops
// paying a fault per window, one that reads a few pages never pays for more.
constexpr uint64_t kWindow = 64u << 10;
constexpr size_t kPopulateAfter = 128;
constexpr uint64_t kMaxPopulated = 256u << 20;
#ifndef MADV_POPULATE_READ
constexpr int MADV_POPULATE_READ = 22;
#endif

// Mappings of files whose reader closed, kept for the next reader of the
// same file in this process: most objects open a table, read a few pages
// and close it, and making and dropping a mapping (its page tables, and on
// some virtual machines a flush of every core's TLB) costs more than their
// reads. A kept mapping holds its file (by device and inode), so a file
// replaced under its name is never read through the old one; a file cut
// short meanwhile faults the copy as it would under an open reader. The
// oldest goes past kKeptMaps. A mapping holds the open file it was made
// from, and with it the record locks taken on it: it is made from an open
// file of its own, which holds none.
struct KeptMap {
  uint64_t dev = 0;
  uint64_t ino = 0;
  const char* base = nullptr;
  size_t length = 0;
};
constexpr size_t kKeptMaps = 32;

std::mutex g_keptMutex;
std::deque<KeptMap>& Kept() {
  static std::deque<KeptMap> kept;
  return kept;
}

// A mapped copy in progress on this thread: where a bus error jumps to.
// Volatile, with signal fences around the copy: the compiler must neither
// drop the store before the copy nor move the copy out from between them.
thread_local sigjmp_buf* volatile t_copying = nullptr;
struct sigaction g_previous {};
std::once_flag g_installed;

// A bus error while copying from a mapping means the file was cut short
// under it (another program truncated or overwrote it): the copy fails and
// the caller reads the file, which reports the short read. Any other bus
// error goes where it went before.
void OnBusError(int sig, siginfo_t* info, void* context) {
  if (t_copying != nullptr) siglongjmp(*t_copying, 1);
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
    return;
  }
  // The default action: the faulting access runs again and ends the process.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGBUS, &dfl, nullptr);
}

void InstallHandler() {
  struct sigaction sa {};
  sa.sa_sigaction = OnBusError;
  // Not blocked while handled: the jump out leaves the mask as it was
  // without a system call.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, &g_previous);
}

// Runs copy(), a copy out of a mapping; false when the file was cut short
// under it.
template <typename Copy>
bool Guarded(const Copy& copy) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    t_copying = nullptr;
    return false;
  }
  t_copying = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_copying = nullptr;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

}  // namespace

void SetMappedReadsEnabled(bool on) { g_mappedReads = on; }

bool GuardedCopy(void* dst, const void* src, size_t n) {
  std::call_once(g_installed, InstallHandler);
  return Guarded([&] { std::memcpy(dst, src, n); });
}

ReadMap::~ReadMap() { Leave(); }

void ReadMap::Attach(int fd) {
  Detach();
  if (fd >= 0 && g_mappedReads && MappedReadsCoherentFor(fd)) {
    std::call_once(g_installed, InstallHandler);
    fd_ = fd;
  }
}

void ReadMap::Reset() {
  if (base_ != nullptr) ::munmap(const_cast<char*>(base_), length_);
  Forget();
}

void ReadMap::Forget() {
  base_ = nullptr;
  keepable_ = false;
  length_ = 0;
  touched_.clear();
  windowsMet_ = 0;
  populated_ = false;
}

void ReadMap::Leave() {
  if (base_ == nullptr || !keepable_) {
    Reset();
    return;
  }
  KeptMap gone;
  {
    const std::lock_guard<std::mutex> hold(g_keptMutex);
    std::deque<KeptMap>& kept = Kept();
    kept.push_back({dev_, ino_, base_, length_});
    if (kept.size() > kKeptMaps) {
      gone = kept.front();
      kept.pop_front();
    }
  }
  if (gone.base != nullptr) ::munmap(const_cast<char*>(gone.base), gone.length);
  Forget();
}

void ReadMap::Detach() {
  Leave();
  fd_ = -1;
}

bool ReadMap::Map(uint64_t known) {
  Reset();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  dev_ = static_cast<uint64_t>(st.st_dev);
  ino_ = static_cast<uint64_t>(st.st_ino);
  {
    const std::lock_guard<std::mutex> hold(g_keptMutex);
    std::deque<KeptMap>& kept = Kept();
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const KeptMap& k) {
      return k.dev == dev_ && k.ino == ino_ && k.length >= known;
    });
    if (it != kept.end()) {
      base_ = it->base;
      length_ = it->length;
      keepable_ = true;
      kept.erase(it);
      return true;
    }
  }
  const uint64_t want = std::max<uint64_t>(kMinLength, known + known / 2);
  if (want > SIZE_MAX / 2) return false;
  const int own = ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC);
  void* p = ::mmap(nullptr, static_cast<size_t>(want), PROT_READ, MAP_SHARED, own >= 0 ? own : fd_, 0);
  if (own >= 0) ::close(own);
  if (p == MAP_FAILED) {
    // Address space or a file system that refuses: read the file instead.
    fd_ = -1;
    return false;
  }
  base_ = static_cast<const char*>(p);
  length_ = static_cast<size_t>(want);
  keepable_ = own >= 0;
  return true;
}

const char* ReadMap::Span(uint64_t off, size_t n, uint64_t known) {
  if (fd_ < 0 || off + n > known || off + n < off) return nullptr;
  if (off + n > length_ && !Map(known)) return nullptr;
  return base_ + off;
}

bool ReadMap::Cut() {
  // The file is shorter than its reader knew: from now on it is read with
  // pread, which reports short reads.
  Reset();
  fd_ = -1;
  return false;
}

void ReadMap::Touch(uint64_t off, size_t n, uint64_t known) {
  if (populated_ || n == 0) return;
  const uint64_t last = (off + n - 1) / kWindow;
  if (touched_.size() <= last) touched_.resize(length_ / kWindow + 1);
  for (uint64_t w = off / kWindow; w <= last && w < touched_.size(); ++w) {
    if (!touched_[w]) {
      touched_[w] = true;
      ++windowsMet_;
    }
  }
  if (windowsMet_ < kPopulateAfter || known > kMaxPopulated) return;
  populated_ = true;
  touched_.clear();
  // Only what the page cache holds: mapping the rest would read it from the disk.
  const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t length = std::min<uint64_t>((known + page - 1) / page * page, length_);
  std::vector<unsigned char> held(length / page);
  if (::mincore(const_cast<char*>(base_), length, held.data()) != 0) return;
  for (size_t i = 0; i < held.size();) {
    if ((held[i] & 1) == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < held.size() && (held[end] & 1) != 0) ++end;
    // A file cut short meanwhile makes this fail, never fault.
    ::madvise(const_cast<char*>(base_) + i * page, (end - i) * page, MADV_POPULATE_READ);
    i = end;
  }
}

bool ReadMap::Read(uint64_t off, void* buf, size_t n, uint64_t known) {
  const char* p = Span(off, n, known);
  if (p == nullptr) return false;
  Touch(off, n, known);
  return Guarded([&] { std::memcpy(buf, p, n); }) || Cut();
}

bool ReadMap::Visit(uint64_t off, size_t n, uint64_t known, const std::function<void(const char*)>& use) {
  const char* p = Span(off, n, known);
  if (p == nullptr) return false;
  Touch(off, n, known);
  return Guarded([&] { use(p); }) || Cut();
}

bool ReadMap::Gather(const uint64_t* offsets, size_t count, size_t each, char* out, uint64_t known) {
  const char* base = Span(0, static_cast<size_t>(known), known);
  if (base == nullptr) return false;
  for (size_t i = 0; i < count; ++i) {
    if (offsets[i] + each > known || offsets[i] + each < offsets[i]) return false;
    // Asking for the memory never faults: a page not mapped yet is skipped.
    for (size_t at = 0; at < each; at += 64) __builtin_prefetch(base + offsets[i] + at);
  }
  return Guarded([&] {
           for (size_t i = 0; i < count; ++i) std::memcpy(out + i * each, base + offsets[i], each);
         }) ||
         Cut();
}

}  // namespace db
