// The undo journal of a compound-index file: a side file "<index>.undo"
// beside it, which a writer fills while it holds the index's "being
// updated" mark. Before any page of the index changes on disk the journal
// gets the page as it was when the mark was set, and before a record of the
// table changes, the record's number and its image as the index keys it. A
// writer that dies leaves both: the next writer puts the pages back (the
// trees are then whole, as at the mark) and re-keys only the records named,
// instead of rebuilding every tag from every record.
//
// The side file stays from one run of changes to the next (made, cut and
// removed at every commit it would cost more than the commit): a run writes
// its header anew and marks it empty when it ends. The header says which
// index file it belongs to (device and inode) and the index's commit counter
// at the mark (kept up while a batch moves it), and every entry is sealed by
// a checksum seeded with the run's number: a journal of another file, of a copy,
// of an earlier run of the same index, what an earlier run left further on
// in the file, or one cut short by the death of its writer is told apart.
// The header counts the run's entries, written after them: a writer that
// dies while it appends leaves the count of those before (a page is written
// after its entry is counted), and a run with fewer whole entries than it
// counts (the side file cut, by a power cut or another program) is not taken.
// Without a journal of the run (a copy of the table's files alone, a mark
// set by a rebuild) the index is rebuilt whole. Nothing is forced to the
// disk: the journal covers a process that dies, not a power cut, like the
// order of writes of the rest of the engine. On a local file system the
// side file is written through a shared mapping (the page cache holds what
// was copied, as it would a write, without a system call per commit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/status.h"

namespace db::cdx {

class Journal {
 public:
  // What a journal holds.
  struct Contents {
    uint64_t startSize = 0;     // the index file's size when the mark was set
    uint32_t startRecords = 0;  // the table's record count then
    // Each page written since, as it was then (the first image saved).
    std::map<uint32_t, std::vector<uint8_t>> pages;
    // Each record of the first startRecords changed since, with its image
    // then (none: the index held no key of it).
    std::map<uint32_t, std::optional<std::string>> records;
  };

  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  static std::string PathOf(const std::string& indexPath);
  // Opens (creates when missing) the side file of the index open as
  // indexFd, to be used run after run; nothing of it counts before Start.
  static Status Open(const std::string& indexPath, int indexFd, std::unique_ptr<Journal>* out);
  // Starts a run: its header (the index's size, the table's record count
  // `records` and the index's commit counter `commits`, now) and the
  // entries made before WriteStart go to the file at WriteStart, in one
  // write, which comes before any write the run covers.
  // `size` is the index file's size now.
  Status Start(uint32_t records, uint32_t commits, uint64_t size);
  // Writes the run's header and the entries it holds, when not done yet.
  Status WriteStart();
  // The index's commit counter moves during the run (a batch): the header
  // follows it, before the index does.
  Status SetCommits(uint32_t commits);
  // Ends the run: the header says empty.
  Status End();
  bool Running() const { return running_; }
  // Reads the run a writer left and goes on appending to it after the
  // entries it counts; NotFound when there is no run of this very file
  // under its commit counter `commits` (or the next, which the run's header
  // takes first), Corrupt when the run holds fewer whole entries than it
  // counts.
  static Status Resume(const std::string& indexPath, int indexFd, uint32_t commits, Contents* contents,
                       std::unique_ptr<Journal>* out);
  // Makes a side file that is there hold no run (nothing when there is
  // none): before changes that no run of it describes (a rebuild).
  static void Clear(const std::string& indexPath);
  // Removes the side file (nothing when there is none).
  static void Remove(const std::string& indexPath);

  // Called before bytes off..off+n of the index file are written: saves the
  // pages among them not saved yet that the file held when the run
  // started. The same for the given pages (rising offsets), in few writes.
  // `mapped` copies a page from a mapping of the file when it can (false or
  // none: it is read from the file).
  Status SavePages(uint64_t off, size_t n, const std::function<bool(uint32_t, uint8_t*)>& mapped);
  Status SavePages(const std::vector<uint32_t>& pages, const std::function<bool(uint32_t, uint8_t*)>& mapped);
  // Called before a record is written: its number and the image the index
  // keys (nullptr: none). Records appended since the start need nothing:
  // the index held none of their keys then.
  Status NoteRecord(uint32_t recno, const std::string* oldImage);

 private:
  Journal(int fd, int indexFd);
  // `entries`: how many entries `bytes` holds.
  Status Append(const std::string& bytes, uint32_t entries);
  // Writes bytes at `off` of the side file.
  Status Store(uint64_t off, std::string_view bytes);
  // The header of the run (live or empty), and writing it.
  std::string HeaderBytes(bool live) const;
  Status WriteHeader(bool live);
  bool Saved(uint32_t page) const;
  void NoteSaved(uint32_t page);
  void ForgetSaved();

  // The part of the side file written through a mapping, and the steps in
  // which the file grows under it (further on, and where the file system
  // does not share one page cache between mappings and writes, it is
  // written by pwrite).
  static constexpr uint64_t kMapBytes = 16ull << 20;
  static constexpr uint64_t kGrowBytes = 64 * 1024;
  // The mapping covers the side file so far in steps of kMapStep (a
  // mapping of the whole kMapBytes costs four times as much to make and to
  // drop); it is kept for the next journal of the same side file when this
  // one closes.
  static constexpr uint64_t kMapStep = 1ull << 20;
  // Makes the mapping reach `end` (false: it could not).
  bool MapUpTo(uint64_t end);
  int fd_;
  int indexFd_;
  char* map_ = nullptr;
  uint64_t mapLength_ = 0;
  uint64_t sideDev_ = 0;  // the side file's identity, which its kept mapping goes by
  uint64_t sideIno_ = 0;
  uint64_t mapped_ = 0;  // the side file's size as known: the mapping is used up to it
  bool running_ = false;
  bool headerPending_ = false;
  std::string held_;  // entries made before the header was written
  uint64_t end_ = 0;
  uint32_t entries_ = 0;  // the run's entries, held ones included
  uint64_t dev_ = 0;
  uint64_t ino_ = 0;
  uint64_t startSize_ = 0;
  uint32_t startRecords_ = 0;
  uint32_t commits_ = 0;
  // The run's number, which seals its entries.
  uint64_t run_ = 0;
  // The pages saved in this run: a bit for each page of the index (kept from
  // run to run, a set's nodes cost more than a commit's other work), and the
  // list of those set, to clear them at the next run.
  std::vector<uint64_t> savedBits_;
  std::vector<uint32_t> savedList_;
  std::set<uint32_t> records_;
};

}  // namespace db::cdx
