// Lock semantics between table objects of one process: each object has its
// own open file description, so the objects exclude each other exactly like
// separate machines would.
#include "platform/db/file_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/db/dbf_file.h"
#include "platform/testing/tempdir.h"

namespace file_lock_test {

using db::DbfFile;
using testing_support::TempDir;

std::string NewTable(const TempDir& dir) {
  const std::string path = dir.file("t.tdz");
  EXPECT_TRUE(db::CreateTable(path, {{"A", 'C', 4, 0}}).ok());
  return path;
}

TEST(FileLock, RecordLocksBelongToTheObject) {
  TempDir dir;
  const std::string path = NewTable(dir);
  DbfFile a;
  DbfFile b;
  ASSERT_TRUE(a.Open(path).ok());
  ASSERT_TRUE(b.Open(path).ok());

  EXPECT_TRUE(db::TryRecordLock(a.fd(), 1).ok());
  EXPECT_TRUE(db::TryRecordLock(a.fd(), 1).ok());  // re-lock by the holder
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 1).IsLocked());
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 2).ok());
  EXPECT_TRUE(db::IsRecordLockedElsewhere(b.fd(), 1));
  EXPECT_FALSE(db::IsRecordLockedElsewhere(a.fd(), 1));
  EXPECT_FALSE(db::IsRecordLockedElsewhere(b.fd(), 3));
  // Record numbers at the top of the range are their own bytes.
  EXPECT_TRUE(db::TryRecordLock(a.fd(), 0xFFFFFFFFu).ok());
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 0xFFFFFFFEu).ok());
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 0xFFFFFFFFu).IsLocked());

  ASSERT_TRUE(db::UnlockRecord(a.fd(), 1).ok());
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 1).ok());
}

// Classic POSIX locks would vanish here: the process closes another
// descriptor of the same file (as opening and closing a counter table per
// call does). OFD locks stay.
TEST(FileLock, ClosingAnotherDescriptorKeepsTheLock) {
  TempDir dir;
  const std::string path = NewTable(dir);
  DbfFile a;
  ASSERT_TRUE(a.Open(path).ok());
  ASSERT_TRUE(db::TryRecordLock(a.fd(), 7).ok());
  {
    DbfFile other;
    ASSERT_TRUE(other.Open(path).ok());
    EXPECT_TRUE(db::TryRecordLock(other.fd(), 7).IsLocked());
  }
  const int raw = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  ::close(raw);
  DbfFile b;
  ASSERT_TRUE(b.Open(path).ok());
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 7).IsLocked());
  a.Close();  // closing the holder releases
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 7).ok());
}

TEST(FileLock, FileLockAgainstRecordLocks) {
  TempDir dir;
  const std::string path = NewTable(dir);
  DbfFile a;
  DbfFile b;
  ASSERT_TRUE(a.Open(path).ok());
  ASSERT_TRUE(b.Open(path).ok());
  ASSERT_TRUE(db::TryRecordLock(a.fd(), 5).ok());
  EXPECT_TRUE(db::TryFileLock(b.fd()).IsLocked());
  EXPECT_TRUE(db::TryFileLock(a.fd()).ok());  // own record locks do not conflict
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 9).IsLocked());
  ASSERT_TRUE(db::UnlockFile(a.fd()).ok());
  EXPECT_TRUE(db::TryRecordLock(b.fd(), 5).ok());  // the file unlock released record 5 as well
  EXPECT_TRUE(db::TryFileLock(a.fd()).IsLocked());
  // The file lock range stops short of the open marker and structure byte.
  ASSERT_TRUE(db::UnlockRecord(b.fd(), 5).ok());
  ASSERT_TRUE(db::TryFileLock(a.fd()).ok());
  DbfFile c;
  EXPECT_TRUE(c.Open(path).ok());
  db::StructureLock s(c.fd());
  EXPECT_TRUE(s.ok());
}

// The structure guards nest per descriptor: an inner guard's end must not
// drop the outer guard's lock. A child process probes the lock from outside.
TEST(FileLock, StructureGuardsNest) {
  TempDir dir;
  const std::string path = NewTable(dir);
  DbfFile a;
  ASSERT_TRUE(a.Open(path).ok());
  auto heldElsewhere = [&](short type) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = type;
      fl.l_whence = SEEK_SET;
      fl.l_start = db::kStructureLock;
      fl.l_len = 1;
      const int r = ::fcntl(fd, F_OFD_SETLK, &fl);
      ::_exit(r == 0 ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WEXITSTATUS(st) != 0;
  };
  {
    db::StructureLock outer(a.fd());
    ASSERT_TRUE(outer.ok());
    {
      db::StructureLock inner(a.fd());
      db::StructureReadLock reader(a.fd());
    }
    EXPECT_TRUE(heldElsewhere(F_RDLCK));  // still write-locked
  }
  EXPECT_FALSE(heldElsewhere(F_WRLCK));
  {
    db::StructureReadLock outer(a.fd());
    EXPECT_FALSE(heldElsewhere(F_RDLCK));
    EXPECT_TRUE(heldElsewhere(F_WRLCK));
    {
      db::StructureLock upgrade(a.fd());
      EXPECT_TRUE(heldElsewhere(F_RDLCK));
    }
    EXPECT_FALSE(heldElsewhere(F_RDLCK));  // back to a read lock
    EXPECT_TRUE(heldElsewhere(F_WRLCK));
  }
  EXPECT_FALSE(heldElsewhere(F_WRLCK));
}

TEST(FileLock, WriteLocksNeedAWritableDescriptor) {
  TempDir dir;
  const std::string path = NewTable(dir);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(db::TryRecordLock(fd, 1).IsIOError());
  db::StructureLock w(fd);
  EXPECT_TRUE(w.status().IsIOError());
  db::StructureReadLock r(fd);
  EXPECT_TRUE(r.ok());
  ::close(fd);
}

}  // namespace file_lock_test
