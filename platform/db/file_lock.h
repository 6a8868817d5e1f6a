// Byte-range locks on a table's data file, as Linux open-file-description
// locks (F_OFD_SETLK / F_OFD_SETLKW / F_OFD_GETLK).
//
// An OFD lock belongs to the open file description, not to the process: each
// table object opens its own descriptor, so its locks are its own, another
// object of the same process conflicts with it exactly like another machine,
// and closing some other descriptor of the same file drops nothing. Closing
// the descriptor releases every lock taken through it.
//
// All locks sit at offsets far beyond any real data (a lock need not cover
// real bytes), so they never get in the way of reads and writes:
//   record n          kRecordLockBase + n, 1 byte, write lock, non-blocking
//   file lock         kRecordLockBase .. kRecordLockBase + 0xFFFFFFFF, write
//                     lock, non-blocking (conflicts with any other object's
//                     record lock, and keeps others from locking records)
//   open marker       kOpenMarker, 1 byte: a shared opener holds a read lock,
//                     an exclusive opener a write lock, non-blocking
//   update lock       kUpdateLock, 1 byte: held (write lock, non-blocking)
//                     by a writer that keeps index changes in memory under
//                     a file lock or an exclusive open, for as long as the
//                     index carries its "being updated" mark
//   structure lock    kStructureLock, 1 byte: header, index pages and memo
//                     allocation; writers take a write lock, readers that walk
//                     index pages a read lock, both blocking, for the change
//                     or the walk only.
// Write locks need a descriptor open for writing (the OS refuses them on a
// read-only descriptor: reported as IOError).
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/db/status.h"

namespace db {

inline constexpr off_t kOpenMarker = 0x7FFF'FFFF'0000'0000;
inline constexpr off_t kStructureLock = kOpenMarker + 1;
inline constexpr off_t kUpdateLock = kOpenMarker + 2;
inline constexpr off_t kRecordLockBase = 0x7FFF'FFFE'0000'0000;

// Record locks. Locked when another descriptor holds the record or the file
// lock; re-locking a record this descriptor holds succeeds.
Status TryRecordLock(int fd, uint32_t recno);
Status UnlockRecord(int fd, uint32_t recno);

// True when a descriptor other than fd holds a lock on record n (or the file
// lock). False also when the query itself fails.
bool IsRecordLockedElsewhere(int fd, uint32_t recno);

// The whole-file lock. Locked when another descriptor holds it or any record
// lock. UnlockFile releases the whole record range of fd, the descriptor's own
// record locks included.
Status TryFileLock(int fd);
Status UnlockFile(int fd);
// True when a descriptor other than fd holds the file lock; a record lock
// elsewhere does not count (no record lock takes the range's first byte).
// False also when the query fails.
bool IsFileLockedElsewhere(int fd);

// The update lock, and whether a descriptor other than fd holds it (false
// also when the query fails).
Status TryUpdateLock(int fd);
Status UnlockUpdate(int fd);
bool IsUpdateLockedElsewhere(int fd);

// The open marker: shared (read lock) or exclusive (write lock). Locked when
// an exclusive opener exists, or, for exclusive, when any other opener exists.
Status TryOpenMarker(int fd, bool exclusive);
Status ReleaseOpenMarker(int fd);

// Blocking write lock on the structure byte of fd for the guard's lifetime.
// Guards nest per descriptor within a process: an inner guard on a descriptor
// whose structure lock is already held is a no-op, and only the outermost
// guard releases (a raw OFD lock would be dropped by the first inner unlock).
// A write guard inside a read guard upgrades, and its end goes back to read.
// status() tells whether the lock was obtained (fcntl failures other than
// EINTR, e.g. a read-only descriptor, are IOError).
class StructureLock {
 public:
  explicit StructureLock(int fd);
  ~StructureLock();
  StructureLock(const StructureLock&) = delete;
  StructureLock& operator=(const StructureLock&) = delete;
  const Status& status() const { return status_; }
  bool ok() const { return status_.ok(); }

 private:
  int fd_;
  Status status_;
};

// Blocking read lock on the structure byte, for walking index pages or
// reading header fields that writers change together. Nests as above; inside
// a write guard it is a no-op (never a downgrade).
class StructureReadLock {
 public:
  explicit StructureReadLock(int fd);
  ~StructureReadLock();
  StructureReadLock(const StructureReadLock&) = delete;
  StructureReadLock& operator=(const StructureReadLock&) = delete;
  const Status& status() const { return status_; }
  bool ok() const { return status_.ok(); }

 private:
  int fd_;
  Status status_;
};

}  // namespace db
