#include "platform/db/read_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/db/file_io.h"
#include "platform/db/fs_kind.h"
#include "platform/testing/tempdir.h"

namespace db {
namespace {

std::string Pattern(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + static_cast<char>(i % 23));
  return s;
}

// A new file opened for reading and writing; -1 when it cannot be opened,
// kNotLocal (closed again) when it lies where reads may not go through a mapping.
constexpr int kNotLocal = -2;
int OpenMappable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 && !MappedReadsCoherentFor(fd)) {
    ::close(fd);
    return kNotLocal;
  }
  return fd;
}

// Only bytes below the size the caller vouches for are read; the mapping
// follows the file as it grows past the room it was made with, and a file
// system or switch that forbids mappings leaves every read to the caller.
TEST(ReadMapTest, ReadsOnlyKnownBytesAndFollowsGrowth) {
  testing_support::TempDir dir;
  const std::string path = dir.file("grow.bin");
  const int fd = OpenMappable(path);
  ASSERT_NE(fd, -1);
  if (fd == kNotLocal) GTEST_SKIP() << "the temporary folder is not on a local file system";
  const std::string first = Pattern(4000, 'a');
  ASSERT_TRUE(file_io::WriteAll(fd, first.data(), first.size(), 0));

  ReadMap map;
  map.Attach(fd);
  ASSERT_TRUE(map.enabled());
  char buf[100];
  EXPECT_TRUE(map.Read(3900, buf, 100, 4000));
  EXPECT_EQ(std::string(buf, 100), first.substr(3900));
  EXPECT_FALSE(map.Read(3950, buf, 100, 4000));  // past what is vouched for
  EXPECT_FALSE(map.Read(UINT64_MAX - 10, buf, 100, UINT64_MAX));  // wraps

  // Another writer grows the file well past the first mapping's room.
  const std::string more = Pattern(3u << 20, 'A');
  ASSERT_TRUE(file_io::WriteAll(fd, more.data(), more.size(), first.size()));
  const uint64_t size = first.size() + more.size();
  EXPECT_TRUE(map.Read(size - 100, buf, 100, size));
  EXPECT_EQ(std::string(buf, 100), more.substr(more.size() - 100));
  // Writes made through the descriptor are seen by the mapping at once.
  ASSERT_TRUE(file_io::WriteAll(fd, "zz", 2, 10));
  EXPECT_TRUE(map.Read(10, buf, 2, size));
  EXPECT_EQ(std::string(buf, 2), "zz");
  map.Reset();
  EXPECT_TRUE(map.Read(0, buf, 10, size));
  EXPECT_EQ(std::string(buf, 10), first.substr(0, 10));

  SetMappedReadsEnabled(false);
  ReadMap off;
  off.Attach(fd);
  SetMappedReadsEnabled(true);
  EXPECT_FALSE(off.enabled());
  EXPECT_FALSE(off.Read(0, buf, 10, size));
  ::close(fd);
}

// Another program cuts the file short under the mapping (truncated, or
// copied over in place): the read that meets the missing bytes fails instead
// of ending the process with a bus error, and the file is read with pread
// from then on.
TEST(ReadMapTest, AFileCutShortUnderTheMappingFailsTheReadOnly) {
  testing_support::TempDir dir;
  for (const bool gather : {false, true}) {
    SCOPED_TRACE(gather ? "gather" : "read");
    const std::string path = dir.file(gather ? "cut2.bin" : "cut1.bin");
    const int fd = OpenMappable(path);
    ASSERT_NE(fd, -1);
    if (fd == kNotLocal) GTEST_SKIP() << "the temporary folder is not on a local file system";
    const std::string bytes = Pattern(64 * 1024, 'a');
    ASSERT_TRUE(file_io::WriteAll(fd, bytes.data(), bytes.size(), 0));
    ReadMap map;
    map.Attach(fd);
    char buf[200];
    const uint64_t offsets[] = {100, 60000};
    ASSERT_TRUE(gather ? map.Gather(offsets, 2, 100, buf, bytes.size()) : map.Read(60000, buf, 100, bytes.size()));
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    EXPECT_FALSE(gather ? map.Gather(offsets, 2, 100, buf, bytes.size()) : map.Read(60000, buf, 100, bytes.size()));
    EXPECT_FALSE(map.enabled());
    EXPECT_FALSE(map.Read(0, buf, 10, 4096));  // pread's turn now
    ::close(fd);
  }
}

// The next reader of a file takes over the mapping the last one left; the
// record locks of the last reader's descriptor go with its close all the
// same, a file cut short meanwhile fails the read only, and a file put in
// the place of the first under its name is read as it is.
TEST(ReadMapTest, TheNextReaderOfAFileReadsItAsItIsNow) {
  testing_support::TempDir dir;
  const std::string path = dir.file("again.bin");
  int fd = OpenMappable(path);
  ASSERT_NE(fd, -1);
  if (fd == kNotLocal) GTEST_SKIP() << "the temporary folder is not on a local file system";
  const std::string first = Pattern(8000, 'a');
  ASSERT_TRUE(file_io::WriteAll(fd, first.data(), first.size(), 0));
  char buf[100];
  const auto readOnce = [&](uint64_t off, uint64_t known) {
    ReadMap map;
    map.Attach(fd);
    return map.Read(off, buf, sizeof buf, known);
  };
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_start = 100;
  lock.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  ASSERT_TRUE(readOnce(7000, first.size()));
  EXPECT_EQ(std::string(buf, sizeof buf), first.substr(7000, sizeof buf));
  ::close(fd);
  const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0) << "the lock outlived its descriptor";
  ::close(other);

  fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 1000), 0);
  EXPECT_FALSE(readOnce(7000, first.size()));  // the caller knew it longer
  ASSERT_TRUE(readOnce(900, 1000));
  EXPECT_EQ(std::string(buf, sizeof buf), first.substr(900, sizeof buf));
  ::close(fd);

  const std::string replaced = dir.file("replaced.bin");
  const std::string second = Pattern(8000, 'K');
  fd = ::open(replaced.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(file_io::WriteAll(fd, second.data(), second.size(), 0));
  ::close(fd);
  ASSERT_EQ(::rename(replaced.c_str(), path.c_str()), 0);
  fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(readOnce(7000, second.size()));
  EXPECT_EQ(std::string(buf, sizeof buf), second.substr(7000, sizeof buf));
  ::close(fd);
}

// Reads that roam a big file get its pages mapped at once past a number of
// windows: every read still returns the file's bytes, and a file cut short
// afterwards fails the read as before.
TEST(ReadMapTest, ABigFileRoamedIsMappedWholeAndStillFollowsACut) {
  testing_support::TempDir dir;
  const std::string path = dir.file("roam.bin");
  const int fd = OpenMappable(path);
  ASSERT_NE(fd, -1);
  if (fd == kNotLocal) GTEST_SKIP() << "the temporary folder is not on a local file system";
  const std::string bytes = Pattern(16u << 20, 'a');
  ASSERT_TRUE(file_io::WriteAll(fd, bytes.data(), bytes.size(), 0));
  ReadMap map;
  map.Attach(fd);
  char buf[100];
  for (int round = 0; round < 2; ++round) {
    for (uint64_t off = 1000; off + sizeof buf < bytes.size(); off += 60000) {
      ASSERT_TRUE(map.Read(off, buf, sizeof buf, bytes.size()));
      ASSERT_EQ(std::string(buf, sizeof buf), bytes.substr(off, sizeof buf)) << off;
    }
  }
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  EXPECT_FALSE(map.Read(8u << 20, buf, sizeof buf, bytes.size()));
  EXPECT_FALSE(map.enabled());
  ::close(fd);
}

}  // namespace
}  // namespace db
