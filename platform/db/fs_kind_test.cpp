#include "platform/db/fs_kind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

namespace db {
namespace {

TEST(FsKindTest, OnlyNfsNeedsALockToSeeOthersWrites) {
  const struct {
    long magic;
    bool coherent;
  } cases[] = {
      {0x6969, false},      // NFS
      {0xEF53, true},       // ext2/3/4
      {0x01021994, true},   // tmpfs
      {0x58465342, true},   // XFS
      {0xFF534D42, true},   // CIFS
      {0xFE534D42, true},   // SMB2
  };
  for (const auto& c : cases) EXPECT_EQ(UnlockedReadsCoherent(c.magic), c.coherent) << std::hex << c.magic;
}

TEST(FsKindTest, AFileThatCannotBeAskedKeepsNothing) {
  EXPECT_FALSE(UnlockedReadsCoherentFor(-1));
  const int fd = open("/proc/self/exe", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(UnlockedReadsCoherentFor(fd));  // the build tree is never on NFS here
  close(fd);
}

TEST(FsKindTest, OnlyLocalFileSystemsAreReadThroughMappings) {
  const struct {
    long magic;
    bool mapped;
  } cases[] = {
      {0x6969, false},          // NFS
      {0xFF534D42, false},      // CIFS
      {0xFE534D42, false},      // SMB2
      {0x65735546, false},      // FUSE
      {0xEF53, true},           // ext2/3/4
      {0x58465342, true},       // XFS
      {0x01021994, true},       // tmpfs
      {0x9123683EL, true},      // Btrfs
      {static_cast<long>(static_cast<int32_t>(0x9123683Eu)), true},  // the same, as a 32-bit f_type carries it
  };
  for (const auto& c : cases) EXPECT_EQ(MappedReadsCoherent(c.magic), c.mapped) << std::hex << c.magic;
  EXPECT_FALSE(MappedReadsCoherentFor(-1));
}

}  // namespace
}  // namespace db
