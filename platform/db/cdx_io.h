// Reads and writes of one compound-index file. Normally every write goes to
// the file at once; inside a batch, written pages are held in memory (reads
// of this object see them) and reach the file together at Flush, so that a
// run of changes made under one hold of the structure lock writes each page
// once. Other processes see nothing of a batch before Flush.
// On a local file system reads come from a shared mapping of the file (see
// read_map.h): an index walk and the header state read at every step of a
// shared walk cost no system call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/db/cdx_page.h"
#include "platform/db/read_map.h"
#include "platform/db/status.h"

namespace db::cdx {

class Journal;

class PageIo {
 public:
  explicit PageIo(int fd) : fd_(fd) { map_.Attach(fd); }
  PageIo(const PageIo&) = delete;
  PageIo& operator=(const PageIo&) = delete;

  // Reads n bytes; Corrupt when they lie (partly) past the end of the file.
  Status Read(uint64_t off, void* buf, size_t n) const;
  Status Write(uint64_t off, const void* buf, size_t n);
  // Writes to the file at once, also inside a batch (a page held by the
  // batch gets the same bytes).
  Status WriteThrough(uint64_t off, const void* buf, size_t n);
  // Pages a batch holds.
  size_t HeldPages() const { return held_.size(); }
  // The size of the file, pages of the batch included.
  Status Size(uint64_t* size) const;
  // Reserves n zeroed bytes (a multiple of kPageSize) at the end of the file.
  Status Allocate(size_t n, uint32_t* off);
  // One zeroed page for a tree: the first of the chain of unused pages (see
  // kHeaderFreeChainOffset), else one at the end of the file.
  Status AllocatePage(uint32_t* off);
  // Puts a page no tree uses any more at the head of the chain.
  Status FreePage(uint32_t off);
  // Makes the given pages (none used by a tree) the whole chain.
  Status SetFreePages(const std::vector<uint32_t>& pages);
  // Cuts the file to `size` (outside a batch; only while nobody else has
  // the file open: a shorter file would fault another's mapping).
  Status Truncate(uint64_t size);

  // Every write to the file first gives the journal (when one is set) the
  // pages it is about to change.
  void SetJournal(Journal* journal) { journal_ = journal; }
  // Four-byte fields that a repair from the journal writes anew whatever
  // they hold (the tags' change counters): a held page that differs from
  // the file only there needs no image in the journal.
  void SetRewrittenFields(std::vector<uint32_t> offsets);

  void BeginBatch() {
    batch_ = true;
    batchSizeKnown_ = false;
  }
  bool InBatch() const { return batch_; }
  // Writes the held pages and ends the batch (OK and nothing to do outside one).
  Status Flush();
  // Ends the batch and forgets the held pages, unwritten.
  void Drop();

 private:
  using Page = std::array<uint8_t, kPageSize>;
  using HeldMap = std::map<uint64_t, Page>;
  // Nodes of held pages kept for the next batch: those of a commit.
  static constexpr size_t kSpareNodes = 64;
  Status ReadFile(uint64_t off, void* buf, size_t n) const;
  // `journaled`: the journal already has what it needs of these pages.
  Status WriteFile(uint64_t off, const void* buf, size_t n, bool journaled = false) const;
  Status FileSize(uint64_t* size) const;
  // Copies from the mapping when the bytes lie inside the file; false: read
  // them from the file.
  bool MappedRead(uint64_t off, void* buf, size_t n) const;
  // A held page for `page` (its bytes not set yet), and giving one back.
  HeldMap::iterator Hold(uint64_t page);
  void Release(HeldMap::iterator it);
  // Whether the held page at `off` differs from what the file holds only in
  // rewritten fields.
  bool OnlyRewrittenChanged(uint64_t off, const uint8_t* held) const;

  int fd_;
  Journal* journal_ = nullptr;
  std::vector<uint32_t> rewritten_;  // sorted
  bool batch_ = false;
  HeldMap held_;  // by page offset
  std::vector<HeldMap::node_type> spare_;
  uint64_t heldEnd_ = 0;           // end of the furthest held page
  mutable ReadMap map_;
  // The file's size when last asked: an index file shrinks only through
  // Truncate (a rebuild that starts afresh writes a new file and renames it).
  mutable uint64_t mapKnown_ = 0;
  // The file's size as asked once inside a batch: nobody else changes the
  // file then (exclusive open or the file lock) and this object's writes
  // are held until Flush, so every page allocation of the batch need not
  // ask the file again. A write that reaches the file forgets it.
  mutable uint64_t batchSize_ = 0;
  mutable bool batchSizeKnown_ = false;
};

}  // namespace db::cdx
