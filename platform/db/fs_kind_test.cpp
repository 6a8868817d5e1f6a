#include "platform/db/fs_kind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace db
