#include "platform/db/read_map.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/db/fs_kind.h"

namespace db {

namespace {

std::atomic<bool> g_mappedReads{true};

// Room left past the file's end when mapping, so that a growing file is
// remapped rarely; only address space, nothing is read there.
constexpr uint64_t kMinLength = 1u << 20;

}  // namespace

void SetMappedReadsEnabled(bool on) { g_mappedReads = on; }

ReadMap::~ReadMap() { Reset(); }

void ReadMap::Attach(int fd) {
  Detach();
  if (fd >= 0 && g_mappedReads && MappedReadsCoherentFor(fd)) fd_ = fd;
}

void ReadMap::Reset() {
  if (base_ != nullptr) ::munmap(const_cast<char*>(base_), length_);
  base_ = nullptr;
  length_ = 0;
}

void ReadMap::Detach() {
  Reset();
  fd_ = -1;
}

bool ReadMap::Map(uint64_t known) {
  Reset();
  const uint64_t want = std::max<uint64_t>(kMinLength, known + known / 2);
  if (want > SIZE_MAX / 2) return false;
  void* p = ::mmap(nullptr, static_cast<size_t>(want), PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    // Address space or a file system that refuses: read the file instead.
    fd_ = -1;
    return false;
  }
  base_ = static_cast<const char*>(p);
  length_ = static_cast<size_t>(want);
  return true;
}

const char* ReadMap::Span(uint64_t off, size_t n, uint64_t known) {
  if (fd_ < 0 || off + n > known || off + n < off) return nullptr;
  if (off + n > length_ && !Map(known)) return nullptr;
  return base_ + off;
}

bool ReadMap::Read(uint64_t off, void* buf, size_t n, uint64_t known) {
  const char* p = Span(off, n, known);
  if (p == nullptr) return false;
  std::memcpy(buf, p, n);
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

}  // namespace db
