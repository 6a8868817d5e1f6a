// ReadMap: a read-only shared mapping of a storage file, so that reads of
// bytes the file is known to hold cost a copy instead of a system call.
//
// Contract:
// - Attach(fd) maps nothing yet; it only decides whether the file may be
//   read through a mapping: on a local file system (MappedReadsCoherentFor)
//   the page cache is shared by mappings and by the writes of every process,
//   so a mapped read sees what a pread at the same moment would. Elsewhere
//   (NFS, SMB, FUSE, or when asked not to, see SetMappedReadsEnabled) every
//   Read answers false and the caller reads the file as before.
// - Read copies [off, off + n) only when off + n <= `known`, a size the caller
//   knows the file holds (our files never shrink while others have them
//   open; a caller that shrinks the file calls Reset first and passes the new
//   size after). Bytes past that are never touched. Should another program
//   cut the file short under the mapping all the same (truncated, or copied
//   over in place), the bus error of the copy is caught: Read answers false
//   and the object reads with pread from then on, which reports the short
//   read. The mapping grows (remapped, with room for further growth) when
//   `known` passes its end.
// - The copy is followed by an acquire fence: reads the caller makes after it
//   are not moved before it (the header state read first labels what is read
//   after it).
// - Not thread-safe: one thread uses an object at a time.
#ifndef ZUBO_PLATFORM_DB_READ_MAP_H_
#define ZUBO_PLATFORM_DB_READ_MAP_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace db {

class ReadMap {
 public:
  ReadMap() = default;
  ~ReadMap();
  ReadMap(const ReadMap&) = delete;
  ReadMap& operator=(const ReadMap&) = delete;

  // Chooses whether fd is read through a mapping (see above); fd stays the
  // caller's. A second Attach leaves the first mapping as Detach does.
  void Attach(int fd);
  // Drops the mapping (it is made again by the next Read); Attach's choice
  // stays. Before the caller makes the file shorter.
  void Reset();
  // Forgets the file: Read answers false until the next Attach. The mapping
  // is kept for the next reader of the same file in this process (see
  // read_map.cpp), as it is when the object goes.
  void Detach();
  bool enabled() const { return fd_ >= 0; }

  // Copies n bytes at off into buf when off + n <= known (see above); false
  // when the bytes must be read another way.
  bool Read(uint64_t off, void* buf, size_t n, uint64_t known);
  // Copies `count` pieces of `each` bytes at offsets[i] (all below `known`)
  // one after the other into out, the memory of all of them asked for before
  // the first is copied, so that their cache misses overlap. False as Read.
  bool Gather(const uint64_t* offsets, size_t count, size_t each, char* out, uint64_t known);
  // Runs use(p) with p the bytes [off, off + n) where they lie in the
  // mapping, watched for a file cut short as a copy is: `use` reads them in
  // place and must neither allocate nor throw (a bus error leaves it half
  // way). False as Read, and then `use` may have run part of the way.
  bool Visit(uint64_t off, size_t n, uint64_t known, const std::function<void(const char*)>& use);

 private:
  // Makes a mapping reaching past `known`, or takes over one kept of the
  // same file.
  bool Map(uint64_t known);
  // Lets go of the mapping without dropping it (Reset drops it; Leave
  // keeps it for the next reader).
  void Forget();
  void Leave();
  const char* Span(uint64_t off, size_t n, uint64_t known);
  // After a bus error: mapped reads end for this file; false.
  bool Cut();
  // Notes the windows a read meets; past a number of them, maps at once
  // every page of the file the page cache holds (see read_map.cpp).
  void Touch(uint64_t off, size_t n, uint64_t known);

  int fd_ = -1;
  uint64_t dev_ = 0;  // the file mapped, which a kept mapping goes by
  uint64_t ino_ = 0;
  const char* base_ = nullptr;
  size_t length_ = 0;  // of the mapping, which may reach past the file's end
  bool keepable_ = false;  // made from an open file of its own (see read_map.cpp)
  std::vector<bool> touched_;  // per window of the mapping
  size_t windowsMet_ = 0;
  bool populated_ = false;
};

// Copies n bytes from src to dst, a place in a writable shared mapping of a
// file, watched for the file cut short under it as ReadMap's copies are:
// false then (part of the bytes may have been copied).
bool GuardedCopy(void* dst, const void* src, size_t n);

// Whether storage files may be read through mappings at all (on by default;
// off makes every ReadMap read the file, as on a network file system). For
// the tests of the other path.
void SetMappedReadsEnabled(bool on);

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_READ_MAP_H_
