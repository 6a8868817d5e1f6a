// CdxFile: a FoxPro compound index (.cdx) on disk, read and written in the
// classic byte layout (512-byte pages, a tag directory, one compact B-tree
// per tag) so that files of other programs open and standard tools read ours.
//
// Contract:
// - The object owns its own file descriptor. It keeps the tag directory
//   (names, expressions, header offsets) read by Open/Reload, and decoded
//   pages of each tag only while that tag header's change counter, read at
//   the start of every call, is unchanged: a call always sees the changes
//   other processes made before it. Callers serialise access across processes
//   with the structure lock (file_lock.h); this class takes no locks. One
//   object is used by one thread at a time (even its const calls).
// - Keys are byte strings of exactly the tag's key length (character keys are
//   Windows-1252 bytes padded with blanks; numeric and date keys are the
//   8-byte sortable form of key.h). Comparison is unsigned byte order; equal
//   keys are ordered by record number, so entries are unique by (key, recno).
// - The tree of every tag is kept in ascending (key, recno) order, also for
//   descending tags: the descending flag is stored in the tag header and the
//   caller reads the tag backwards. All navigation below is in that physical
//   (ascending) order.
// - Navigation is stateless: a position is an Entry, and every call walks
//   from the root, so positions stay meaningful while the index changes.
// - Tag order (Tags()) is the order in which tags were created; replacing a
//   tag of the same name keeps its position. Tag names match without regard
//   to case and are at most 10 characters.
// - Every structural change bumps the change counter of the tag header (and of
//   the file header when tags are added or removed); ChangeCounter() lets a
//   caller detect that the directory changed and Reload() it.
// - A damaged file (counts, pointers outside the file, loops) is reported as
//   Status::Corrupt; nothing is read past the end of the file and every walk
//   is bounded. No exception leaves this class.
// - Pages freed by erasing are chained (the head in reserved bytes of the
//   file header, see kHeaderFreeChainOffset; the format's own free-list
//   pointer stays empty, so other programs never meet a list they may not
//   understand) and used again by later changes; a tag written anew
//   (BuildTag) goes over the pages of the tree it replaces and any other
//   page no tree uses, so that rebuilding in place never makes the file
//   grow. A reindex of a table open exclusively writes a fresh file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/status.h"

namespace db {

namespace cdx {
class Journal;
struct NodeCache;
class PageIo;
class Tree;
}  // namespace cdx

class CdxFile {
 public:
  // One index entry: the key bytes (exactly the tag's key length) and the
  // 1-based record number.
  struct Entry {
    std::string key;
    uint32_t recno = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // What a tag is. The format does not store the key type: Open reports 'C'
  // for every tag and the caller that compiles keyExpr sets the right type
  // with SetKeyType. The type chooses the byte that trailing compression
  // removes: blanks for 'C' keys, zero bytes for the others (as FoxPro
  // writes them). Tags we write compress trailing bytes of 'C' keys only, so
  // readers that assume blanks read every tag we write.
  struct TagInfo {
    std::string name;     // at most 10 characters, stored upper case
    std::string keyExpr;  // expression text, stored as given
    std::string forExpr;  // empty when the tag has no FOR condition
    bool descending = false;
    int keyLen = 0;      // 1..240 ('N' and 'D' keys are 8)
    char keyType = 'C';  // 'C', 'N', 'D' or 'L'
  };

  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  // Opens an existing index and reads its tag directory (cheap: the file
  // header, the directory pages and one header per tag). NotFound when the
  // file does not exist, Corrupt when its structure is damaged.
  static Status Open(const std::string& path, bool readOnly, std::unique_ptr<CdxFile>* out);

  // Creates an empty compound index (no tags). Fails with AlreadyExists when
  // the file already exists: the caller removes it first when it means to.
  static Status Create(const std::string& path, std::unique_ptr<CdxFile>* out);

  // Re-reads the tag directory (after another process rebuilt the index).
  Status Reload();

  // The file header's change counter as it is on disk now (0 when the read
  // fails); it changes whenever tags are added, replaced or removed.
  uint32_t ChangeCounter() const;

  // The tags in order of creation; indexes into this vector are the "tag"
  // arguments below.
  const std::vector<TagInfo>& Tags() const { return tags_; }

  // The change counter of a tag's header as it is on disk now: it changes
  // whenever the tag's entries change, so entries read under one value stay
  // the tag's entries while it holds.
  Status TagCounter(int tag, uint32_t* counter) const;

  // Sets the key type of a tag read from disk (see TagInfo); InvalidArgument
  // for a bad tag number or type.
  Status SetKeyType(int tag, char keyType);

  // Whether this object has found the tag damaged: a walk met a page twice, a
  // page out of the file or keys out of order (any Corrupt result of a call on
  // the tag), or a caller said so with MarkDamaged. Insert and Erase refuse a
  // damaged tag (Corrupt): nothing is written into it until it is rebuilt. The
  // mark lasts while the tag keeps the change counter it had when it was found
  // damaged, so a rebuild or a repair from the journal (here or by another
  // process) clears it.
  bool TagDamaged(int tag) const;
  void MarkDamaged(int tag) const;

  // Position of a tag in Tags(), name matched without regard to case; -1 if absent.
  int FindTag(std::string_view name) const;

  // Writes a tag from the given entries (any order; sorted here by key then
  // record number; duplicates of (key, recno) collapse). A tag of the same
  // name is replaced in place and keeps its position; else the tag goes last.
  // InvalidArgument for a bad name, key length or key of the wrong length.
  // `rebuiltNext`: tags the caller writes anew right after (a rebuild a tag
  // at a time): the pages of their trees may be taken too, and a tree of
  // theirs that cannot be walked (damaged) does not keep the others' pages
  // from being used again.
  Status BuildTag(const TagInfo& info, std::vector<Entry> entries, const std::vector<TagInfo>& rebuiltNext = {});
  // BuildTag of several tags at once (entries[i] for infos[i]), as if one
  // after the other, their trees laid out and encoded side by side: the work
  // of a rebuild.
  Status BuildTags(const std::vector<TagInfo>& infos, std::vector<std::vector<Entry>> entries,
                   const std::vector<TagInfo>& rebuiltNext = {});

  // Gives the unused pages at the end of the file back to the file system
  // (the file shrinks): for an index nobody else has open, after its tags
  // were written anew. Nothing is cut when a tree cannot be walked whole.
  Status TrimUnused();

  // Removes a tag (matched without regard to case); NotFound when absent.
  // The removed tag's header counter is bumped, so that a reader holding its
  // entries learns of the change.
  Status RemoveTag(std::string_view name);

  // Holds back the page writes of the changes that follow (Insert, Erase) in
  // memory until EndBatch, so that many changes made under one hold of the
  // structure lock write each page once. This object's reads see the held
  // pages; other processes see none of them before EndBatch, which the caller
  // calls before releasing the lock. BuildTag and RemoveTag end a batch first;
  // the destructor ends a batch left open. No effect on a read-only index.
  void BeginBatch();
  Status EndBatch();
  // Ends a batch without writing what it holds (after a failed update: the
  // file keeps what reached it, under the mark); the pages this object kept
  // decoded are read again.
  void DropBatch();

  // The "being updated" mark of the file, kept in reserved bytes of the
  // file header that other readers of the format ignore. A writer sets it on
  // disk before a run of changes and clears it after (both written at once,
  // also inside a batch): found set while its writer is gone, it says the
  // tags may miss entries or be torn, and must be rebuilt. BuildTag of every
  // tag leaves sound tags, but the mark is cleared only by SetUpdateMark.
  Status SetUpdateMark(bool on);
  // The file header's change counter and the mark, as on disk now (one read).
  Status ReadState(uint32_t* counter, bool* marked) const;
  // What the file header says of the whole index in one read: the tag
  // directory's counter, the mark and the commit counter. While a reader
  // finds the same state, no tag, no record of the table and no memo changed
  // (every commit moves the commit counter, written after the record and its
  // keys; see SetCommitCounter).
  struct State {
    uint32_t counter = 0;
    bool marked = false;
    uint32_t commits = 0;
    bool damaged = false;  // see SetDamageMark
    friend bool operator==(const State&, const State&) = default;
  };
  Status ReadState(State* out) const;
  // The damage mark of the file (reserved header bytes as the "being
  // updated" mark, written at once): set by whoever finds a tag damaged, so
  // that writers of other processes know it too; cleared by the rebuild that
  // mends it. Commits leave it alone.
  Status SetDamageMark(bool on);
  // Writes the commit counter (at once, also inside a batch); with
  // `clearMark` the mark is cleared in the same write.
  Status SetCommitCounter(uint32_t commits, bool clearMark = false);
  // Pages a batch holds in memory now.
  size_t HeldPages() const;

  // ---- the undo journal of a run of changes (cdx_journal.h) ----
  // Starts it, before the mark is set: `records` is the table's record
  // count then (or more). Its header reaches the side file with the first
  // record noted, or at JournalStarted, which is called before the mark.
  Status StartJournal(uint32_t records);
  Status JournalStarted();
  // Notes a record about to be written and the image the index keys of it
  // (nullptr: none).
  Status JournalRecord(uint32_t recno, const std::string* oldImage);
  // Ends the journal's run (its side file stays, marked empty, for the
  // next): once the mark is cleared, and before any write the journal does
  // not cover (a rebuild: then also a run another writer left).
  void DropJournal();
  // What a writer that died under the mark was committing.
  struct Intent {
    uint32_t records = 0;  // the table's record count when it set the mark
    // Each record it changed, and the image the index keyed then (none: no key).
    std::map<uint32_t, std::optional<std::string>> changed;
  };
  // Puts back every page the dead writer changed as it was when the mark
  // was set (the trees are whole again), gives the pages it added at the
  // end to the chain of unused pages, moves every tag's change counter past
  // any value a reader may have seen, and says what the writer was
  // committing: the caller re-keys those records and clears the mark. The
  // journal goes on saving what the caller writes meanwhile (a mender that
  // dies leaves the same work to the next), until DropJournal. NotFound
  // when the file has no journal of its own.
  Status RollBack(Intent* out);

  // Adds one entry; OK (no change) when (key, recno) is already there.
  Status Insert(int tag, const Entry& entry);
  // Removes one entry; OK (no change) when it is not there.
  Status Erase(int tag, const Entry& entry);
  // Adds many entries (any order, duplicates allowed) at once, those already
  // there left out: a leaf that several of them fall into is written once.
  // The same result as Insert of each; on failure some may be in.
  Status InsertMany(int tag, std::vector<Entry> entries);
  // Removes many entries (any order, duplicates allowed) at once, those not
  // there left out: a leaf that several of them fall into is written once.
  // The same result as Erase of each; on failure some may be gone.
  Status EraseMany(int tag, std::vector<Entry> entries);

  // Navigation in physical (ascending key, then recno) order. Each returns OK
  // with *out empty when there is no such entry, or an error status (Corrupt,
  // IOError, InvalidArgument for a bad tag number) with *out empty. Next,
  // Prev and Scan move strictly: an entry that is not past the given position
  // (a damaged tree) is Corrupt, so a walk made of them always ends.
  Status First(int tag, std::optional<Entry>* out) const;
  Status Last(int tag, std::optional<Entry>* out) const;
  // The first entry after / the last entry before the given position, which
  // need not be in the index.
  Status Next(int tag, const Entry& after, std::optional<Entry>* out) const;
  Status Prev(int tag, const Entry& before, std::optional<Entry>* out) const;
  // Up to maxCount entries that follow `after` (which need not be in the
  // index; Entry{"", 0} stands before every entry), in order: one walk from
  // the root for a whole run of entries, for scans and browsing.
  Status Scan(int tag, const Entry& after, size_t maxCount, std::vector<Entry>* out) const;
  // The same backwards: up to maxCount entries that precede `before` (which
  // need not be in the index), nearest first.
  Status ScanBack(int tag, const Entry& before, size_t maxCount, std::vector<Entry>* out) const;
  // First entry whose first len(prefix) bytes are >= prefix (an empty prefix
  // gives the first entry). A prefix longer than the key length is cut to it.
  Status LowerBound(int tag, std::string_view prefix, std::optional<Entry>* out) const;
  // Last entry whose first len(prefix) bytes are <= prefix (an empty prefix
  // gives the last entry); prefix cut to the key length like LowerBound.
  Status PrefixUpperBound(int tag, std::string_view prefix, std::optional<Entry>* out) const;
  // Whether (key, recno) is in the tag.
  Status Find(int tag, const Entry& entry, bool* found) const;

  // Validates the whole tree of a tag: page kinds and counts, key order within
  // and across pages, separator keys of interior pages, sibling links, equal
  // depth of leaves, no page visited twice. Corrupt with a description when
  // anything is wrong; *entries (optional) receives the number of entries.
  Status Check(int tag, uint64_t* entries = nullptr) const;

 private:
  CdxFile(int fd, std::string path, bool readOnly);
  Status CheckTagArg(int tag) const;
  // The B-tree of tag `t` (checked by CheckTagArg), over this file's pages
  // and the tag's page cache.
  cdx::Tree TagTree(size_t t) const;
  Status ReadDirectory();
  // The tag's change counter as on disk now (0 when it cannot be read).
  uint32_t CounterOf(size_t t) const;
  // Scan (forward) or ScanBack.
  Status Run(int tag, const Entry& from, bool forward, size_t maxCount, std::vector<Entry>* out) const;
  // The pages of the file that neither the file header, the directory, a
  // tag header nor the tree of a tag other than those `rebuilt` holds, in
  // file order: where a rebuild writes its trees. An error when a tree that
  // stays cannot be walked whole (then nothing is reused).
  Status UnusedPages(const std::vector<TagInfo>& rebuilt, std::vector<uint32_t>* out) const;
  // InsertMany (insert) or EraseMany.
  Status ChangeMany(int tag, std::vector<Entry> entries, bool insert);
  // Marks the tag damaged when s says its tree is.
  Status Noted(size_t t, Status s) const;

  int fd_ = -1;
  std::string path_;
  bool readOnly_ = false;
  std::vector<TagInfo> tags_;
  std::vector<uint32_t> headerOffsets_;  // parallel to tags_
  std::unique_ptr<cdx::PageIo> io_;
  std::unique_ptr<cdx::Journal> journal_;
  std::vector<std::unique_ptr<cdx::NodeCache>> caches_;  // parallel to tags_
  // Tags found damaged: their header offset, and their change counter then.
  mutable std::map<uint32_t, uint32_t> damaged_;
};

}  // namespace db
