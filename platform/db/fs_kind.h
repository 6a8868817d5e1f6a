// Whether a file system shows a reader another machine's writes without a
// lock. Shared walks keep record runs and read-ahead entries between steps and
// check them with one unlocked read of the index header; on NFS that read may
// come from the client's cache (attributes and pages are revalidated only at
// open and at a lock), so there a walk reads under the structure lock at every
// step, as it always did, and keeps nothing between steps. Local file systems
// and SMB mounts (whose leases the server breaks on another client's write)
// read coherently.
#ifndef ZUBO_PLATFORM_DB_FS_KIND_H_
#define ZUBO_PLATFORM_DB_FS_KIND_H_

namespace db {

// By the file system's magic number as statfs gives it.
bool UnlockedReadsCoherent(long fsType);

// For an open file; when its file system cannot be asked, false (keep nothing).
bool UnlockedReadsCoherentFor(int fd);

// Whether a shared read-only mapping of a file shows every process's writes
// at once, as pread does: true only for local disk and memory file systems,
// whose mappings and writes share one page cache. Network and FUSE file
// systems revalidate mapped pages on their own terms; there the engine reads
// with pread.
bool MappedReadsCoherent(long fsType);
bool MappedReadsCoherentFor(int fd);

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_FS_KIND_H_
