// The undo journal of a compound-index file: a side file "<index>.undo"
// beside it, kept only while a writer holds the index's "being updated"
// mark. Before any page of the index changes on disk the journal gets the
// page as it was when the mark was set, and before a record of the table
// changes, the record's number and its image as the index keys it. A writer
// that dies leaves both: the next writer puts the pages back (the trees are
// then whole, as at the mark) and re-keys only the records named, instead of
// rebuilding every tag from every record.
//
// The side file says which index file it belongs to (device and inode) and
// every entry carries a checksum: a journal of another file, of a copy, or
// cut short by the death of its writer is told apart (only its whole
// entries count; a page is written after its entry). Without a journal (a
// copy of the table's files alone, a mark set by a rebuild) the index is
// rebuilt whole, as before. Nothing is forced to the disk: the journal
// covers a process that dies, not a power cut, like the order of writes of
// the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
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
  // A new journal for the index file open as indexFd (any old one goes).
  static Status Start(const std::string& indexPath, int indexFd, uint32_t records,
                      std::unique_ptr<Journal>* out);
  // Reads the journal a writer left and goes on appending to it after its
  // last whole entry; NotFound when there is no journal of this very file.
  static Status Resume(const std::string& indexPath, int indexFd, Contents* contents,
                       std::unique_ptr<Journal>* out);
  // Removes the side file (nothing when there is none).
  static void Remove(const std::string& indexPath);

  // Called before bytes off..off+n of the index file are written: saves the
  // pages among them not saved yet that the file held when the journal
  // started.
  Status SavePages(uint64_t off, size_t n);
  // The same for the given pages (rising offsets), in few writes;
  // `mapped` copies a page from a mapping of the file when it can (false:
  // it is read from the file).
  Status SavePages(const std::vector<uint32_t>& pages, const std::function<bool(uint32_t, uint8_t*)>& mapped);
  // Called before a record is written: its number and the image the index
  // keys (nullptr: none). Records appended since the start need nothing:
  // the index held none of their keys then.
  Status NoteRecord(uint32_t recno, const std::string* oldImage);

 private:
  Journal(int fd, int indexFd, uint64_t end, uint64_t startSize, uint32_t startRecords);
  Status Append(const std::string& bytes);

  int fd_;
  int indexFd_;
  uint64_t end_;
  uint64_t startSize_;
  uint32_t startRecords_;
  std::set<uint32_t> pages_;
  std::set<uint32_t> records_;
};

}  // namespace db::cdx
