#include "platform/db/fs_kind.h"

#include <sys/vfs.h>

namespace db {

namespace {
constexpr long kNfsMagic = 0x6969;
}  // namespace

bool UnlockedReadsCoherent(long fsType) { return fsType != kNfsMagic; }

bool UnlockedReadsCoherentFor(int fd) {
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  return UnlockedReadsCoherent(static_cast<long>(info.f_type));
}

}  // namespace db
