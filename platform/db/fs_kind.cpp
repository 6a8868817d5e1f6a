#include "platform/db/fs_kind.h"

#include <sys/vfs.h>

namespace db {

namespace {
constexpr long kNfsMagic = 0x6969;
}  // namespace

bool MappedReadsCoherent(long fsType) {
  switch (static_cast<unsigned long>(fsType) & 0xFFFFFFFFul) {
    case 0xEF53:      // ext2/3/4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0xF2F52010:  // F2FS
    case 0x2FC12FC1:  // ZFS
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlayfs (maps the file it holds)
      return true;
    default:
      return false;
  }
}

bool MappedReadsCoherentFor(int fd) {
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  return MappedReadsCoherent(static_cast<long>(info.f_type));
}

bool UnlockedReadsCoherent(long fsType) { return fsType != kNfsMagic; }

bool UnlockedReadsCoherentFor(int fd) {
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  return UnlockedReadsCoherent(static_cast<long>(info.f_type));
}

}  // namespace db
