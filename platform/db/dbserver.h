// DbServer: a cursor over one table (.tdz data file, .fpt memos, the
// structural .cdx and any named index files), as the business code uses it.
//
// Contract:
// - Each object opens its own descriptors, so its position, order, scopes,
//   filter, relations and locks are its own; another object on the same file,
//   in this process or another, behaves like another workstation.
// - Movement (GoTop, GoBottom, Skip, Seek) follows the controlling order, its
//   scope and the filter, and never lands on a deleted record; GoTo reaches
//   any record, deleted ones too. Past either end the cursor stands on the
//   phantom EOF record, where every field reads as its empty value.
// - In an order the cursor steps from the index entry (key, record number) it
//   stands on, not from the record's bytes (which another program may have
//   changed without the index). A step that does not move strictly past that
//   entry, and any walk that meets a damaged tree (a page visited twice, a
//   page out of the file, keys out of order), ends at EOF (and BOF going
//   back) with a Corrupt status naming the tag and the table; the tag is then
//   known damaged, by this object and, through a mark in the index header,
//   by every writer: SetOrder refuses it here, and nothing is written into
//   it before the index is repaired (see below) or rebuilt (Reindex,
//   CreateOrder). Every walk ends. A tree met torn while the index carries
//   the mark of a writer that died (see below) is that writer's half-written
//   state, not damage: it is repaired from the writer's journal, and no
//   damage is noted or told.
// - Every step sees the commits others made before it. What a walk reads
//   from the files (under the structure lock) it may keep for the steps that
//   follow (a run of records, index entries read ahead and their records)
//   only while the index files' header state (tag directory counter, mark,
//   commit counter, which every commit moves after its writes) is the one it
//   was read under: a step served from what is kept costs one read of that
//   state and no lock (on a local file system a memory load from a mapping
//   of the index header, see read_map.h). A table without a structural index
//   keeps nothing.
// - Record locks belong to the object: RLock() keeps only the current
//   record, RLock(n) adds one, another object is refused at once. Writes in
//   kAuto mode lock the record themselves and fail (status Locked) when they
//   cannot; in kNone mode they go ahead unlocked. The physical write, the
//   header and the index update are always serialised by the structure lock.
// - A pending change (FieldPut, Append) is written by Commit or by any
//   movement, never once the locks it was made under are gone (see
//   Commit); Discard forgets it. Commit updates every tag whose key
//   changed. An appended record is on disk as deleted until its commit
//   writes it whole (open exclusively or under the file lock it reaches the
//   file only then), and a memo change goes to new memo blocks that become
//   the record's at commit.
// - Index updates are crash-consistent: a commit that changes keys sets the
//   index's "being updated" mark before it writes the record and clears it
//   after the tags, so a writer that dies in between leaves a mark that the
//   next open reports (StaleIndex). A write that fails inside an index
//   update leaves the mark as a writer that died does: the object no
//   longer counts it as its own, and its next step, like any other
//   object's, repairs the index before anything else (see Commit). Open
//   exclusively or under this object's file lock, the index pages (and the
//   mark) stay in memory across commits and are written once, when the file
//   lock ends or the table closes; others see the index as it was before
//   until then.
// - Repair: the next object (in any process) that needs to write and finds
//   the index stale (a mark whose writer is gone) or known damaged, or that
//   moves and finds it stale, repairs it before its write or walk, under the
//   structure lock, with the table shared: nobody closes it or opens it
//   exclusively. A step that waited for the structure lock looks again once
//   it has it (the writer may have died meanwhile) and has the index
//   repaired before it reads any of it. A writer keeps, while its mark is
//   set, a journal beside each index file ("<index>.undo", kept from one
//   commit to the next and marked empty as the mark is cleared): the index
//   pages it changes as they were before, and the records it commits with
//   the images the index keyed. A stale index with its journal is
//   repaired by what the dead writer was committing: its pages put back and
//   only those records re-keyed, so the wait does not grow with the table.
//   A tag known damaged, a journal missing (a copy of the table's files
//   alone), not of this file or not of this mark (its header carries the
//   index's commit counter), cut short inside the entries it counts, a
//   tree found damaged meanwhile, or tags whose
//   bounds or re-keyed entries cannot be reached after it: every tag
//   is rebuilt in place (over the pages of the tags it replaces: the file
//   does not grow) from the records. An object open read-only
//   repairs through an object of its own that may write; where the files
//   cannot be written (no write rights), its walks in an order fail with a
//   StaleIndex status that says so, until a workstation that may write has
//   repaired the index (record order reads as ever). A record appended
//   alone with the file and not yet committed is not on disk: the repair
//   leaves it to its commit, which writes it and puts its keys in. The others block on that lock meanwhile (their writes then
//   go on, none refused), and their next step reads the repaired tags. The
//   repair, like commits, leaves out the blank deleted records of appends
//   never committed, and blank live ones (the commit of an append of which
//   a power cut let only the first byte reach the disk; CheckIndexes names
//   one that a tag keys otherwise); a commit that brings such a record to
//   life puts its keys in. A writer killed during the repair leaves the mark (and the
//   journal, which keeps what the repair changes): the next writer repairs
//   again.
// - No exception leaves the object; operations return false and leave the
//   reason in Status().
#ifndef ZUBO_PLATFORM_DB_DBSERVER_H_
#define ZUBO_PLATFORM_DB_DBSERVER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/db_state.h"
#include "platform/db/expr.h"
#include "platform/db/field.h"
#include "platform/db/file_lock.h"
#include "platform/db/notify.h"
#include "platform/db/order.h"
#include "platform/db/record_filter.h"
#include "platform/db/status.h"

namespace db {

class DbfFile;
struct KeyChange;

// What CreateOrder builds.
struct OrderSpec {
  std::string tag;       // at most 10 characters
  std::string key;       // key expression
  std::string forCond;   // FOR condition; empty = every record
  bool descending = false;
  // Empty: the table's structural index (<name>.cdx beside the table).
  // Otherwise the path of a named index file, created when missing and added
  // to the object's orders. On a table open exclusively, an index file too
  // damaged to open is replaced by a new one.
  std::string indexFile;
  // Called every `every` records with the number of records done, and once
  // more at the end when the count is not a multiple of `every`. It runs
  // under the table's structure lock: it may repaint, but must not read or
  // write this table through another object.
  std::function<void(uint32_t done)> progress;
  uint32_t every = 10;
};

class DbServer : public RecordSource, public DeletedSource {
 public:
  using CdxFileEntry = CdxFile::Entry;
  enum ScopeSide { kTop = 0, kBottom = 1 };
  enum class Concurrency { kNone, kAuto };

  DbServer();
  ~DbServer() override;
  DbServer(const DbServer&) = delete;
  DbServer& operator=(const DbServer&) = delete;

  // Creates an empty table (and its .fpt when a field is a memo); refuses to
  // overwrite an existing file.
  static db::Status Create(const std::string& path, const std::vector<FieldSpec>& fields);

  // Opens a data file (the name resolved without regard to case) and its
  // structural index when one exists. Shared opens coexist; an exclusive open
  // is refused while anyone else has the file open, and the reverse.
  bool Open(const std::string& path, bool shared = true, bool readOnly = false);
  // folder + name + ".tdz".
  bool OpenIn(const std::string& folder, std::string_view name, bool shared = true,
              bool readOnly = false);
  // Commits what is pending, releases every lock and closes the files.
  void Close();
  bool IsOpen() const;
  // OK after a good open and operation; the reason of the last failure.
  // An open whose index a writer left half updated (it died) succeeds with
  // status StaleIndex: records and orders are there, and the first write of
  // any object repairs the index (see the contract) unless the caller runs
  // Reindex first.
  // An open that finds the structural index damaged (unreadable, or a tag
  // whose first or last entry cannot be reached) succeeds, in record order,
  // with a Corrupt status naming the table; IndexDamaged() then says so.
  const db::Status& Status() const { return status_; }
  // Whether an index of the table is known to be stale (see above).
  bool IndexStale() const;
  // Whether an index of the table is known to be damaged (found at open or
  // by a walk): the index rebuild mends it.
  bool IndexDamaged() const;
  const std::string& Path() const { return path_; }
  bool Shared() const { return shared_; }
  bool ReadOnly() const { return readOnly_; }

  // ---- fields (positions 1-based, as xBase counts them) ----
  int FieldCount() const;
  const std::vector<FieldSpec>& Fields() const;
  int FieldPos(std::string_view name) const;  // 1-based; 0 when absent
  Value FieldGet(std::string_view name) const;
  Value FieldGet(int pos) const;
  // Whether the field's stored bytes are all blanks: a number never written
  // reads 0 like a 0 written, this tells them apart. True at end of file and
  // for a field the table does not have.
  bool FieldBlank(std::string_view name) const;
  // Text is cut to the field width; numbers are rounded to the field's
  // decimals and refused (InvalidArgument) when they do not fit.
  bool FieldPut(std::string_view name, const Value& v);
  bool FieldPut(int pos, const Value& v);

  // RecordSource / DeletedSource (0-based field indexes).
  int FieldIndex(std::string_view name) const override;
  const FieldSpec& Field(int index) const override;
  Value FieldValue(int index) const override;
  bool Deleted() const override;
  uint32_t RecNo() const override { return eof_ ? LastRecCached() + 1 : recno_; }

  // ---- orders ----
  int OrderCount() const { return static_cast<int>(orders_.size()); }
  std::string OrderName(int n) const;     // 1-based; "" when out of range
  std::string OrderKey(int n) const;      // key expression text
  int OrderNumber(std::string_view tag) const;  // 0 when absent
  bool SetOrder(int n);                   // 0 = record order
  bool SetOrder(std::string_view tag);    // without regard to case
  int IndexOrd() const { return order_; }
  bool CreateOrder(const OrderSpec& spec);
  // CreateOrder of several tags, as if one after the other, with each index
  // file written once: the keys of each tag are computed in turn (`starting`
  // is called with a spec's position before its keys, its `progress` while
  // they are computed), then every tag of a file is laid out at once and the
  // file's unused end cut once. A spec refused (bad tag name or expression)
  // is left out and the others are built; Status() names the last refusal.
  // Returns the number of tags built.
  int CreateOrders(const std::vector<OrderSpec>& specs, const std::function<void(size_t spec)>& starting = {});
  // Adds the tags of a named index file to the orders.
  bool SetIndex(const std::string& path);
  // Rebuilds every tag of every open index from its stored expressions,
  // keeping the tag order, and clears a stale index. `progress` as in
  // OrderSpec (then the keys are computed one tag after the other).
  bool Reindex(const std::function<void(uint32_t done)>& progress = {}, uint32_t every = 10);
  // Repairs a stale index from the journal its dead writer left (see the
  // contract): quick, it costs what that writer was committing. False (with
  // status StaleIndex) when only a rebuild can repair it (no journal of its
  // own, a tag known damaged): then Reindex. True at once for an index
  // that is not stale.
  bool MendIndex();
  // Walks every tag and compares it with the records; OK when they agree.
  // Meant for a table nobody is changing (tests, maintenance): a record that
  // another object has appended but not yet committed is not in the indexes.
  db::Status CheckIndexes();

  // ---- movement ----
  bool GoTop();
  bool GoBottom();
  bool Skip(long n = 1);
  bool GoTo(uint32_t recno);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  uint32_t LastRec();         // physical count, deleted records included
  uint32_t CountLive();       // records not deleted
  // Seek in the controlling order. Character values are prefixes (an empty
  // text finds the first record of the order). Not found: EOF, or with
  // `soft` the next greater key; `last` looks for the last key that begins
  // with the value.
  bool Seek(const Value& v, bool soft = false, bool last = false);
  bool Found() const { return found_; }

  // ---- scopes (on the controlling order; the position does not move) ----
  bool OrderScope(ScopeSide side, const Value& v);  // nil or "" clears
  Value OrderInfo(ScopeSide side = kTop) const;     // nil when none
  void ClearScope();

  // ---- filter ----
  bool SetFilter(std::string_view text, const Bindings* bindings = nullptr);
  void SetFilter(RecordFilter::Predicate predicate, std::string text);
  void ClearFilter();
  const std::string& Filter() const;

  // ---- relations: children follow every movement of this object ----
  // Selective: the child is scoped to keys beginning with the value of
  // `expr` and goes top; otherwise the child seeks the value.
  bool SetRelation(DbServer* child, std::string_view expr, bool selective);
  void ClearRelations();

  // ---- changes ----
  // Adds a blank record and makes it current, locked by this object until
  // Unlock (other locks stay); its keys enter the indexes at commit.
  bool Append();
  // Writes the pending change and its keys. False leaves the reason in
  // Status() and the change pending for as long as the locks it was made
  // under hold (the record lock, the file lock, the exclusive open): the
  // next Commit or movement tries it again, and so does a change made over
  // it (a Delete that takes back a failed append). Unlock tries it once
  // more before the locks go; if that fails as well it returns false and
  // the change is dropped with the locks (Close alike): nothing of it is
  // written later, and the object shows the record as the disk holds it
  // (a dropped append: EOF, its record left as the deleted blank Append
  // reserved, unless that write fails too). Until the object moves,
  // appends or starts another change, Commit and Unlock tell the drop again
  // (false, the same reason): a change told failed is never told done by a
  // later call that wrote nothing. On disk:
  // - refused before any write (Locked, a tag known damaged, a watcher's
  //   refusal, an index another writer holds, a repair of the index that
  //   failed): the record and the tags as they were (an index left marked
  //   stays so);
  // - failed before the record's write (the journal or the mark could not
  //   be written): the record is as it was; the index may carry the "being
  //   updated" mark, its tags as they were;
  // - failed at or after the record's write (the record itself, its keys,
  //   the end of the index update): the record may hold the new image (an
  //   append counted) while the tags hold the old keys or part of the new
  //   ones. The index then carries the mark, which this object no longer
  //   counts as its own: the next step of any object (this one included)
  //   repairs it before anything else, and every tag then keys the record
  //   as the record on disk says. What was committed is told by reading the
  //   record back, never by a seek before that step. A record that reached
  //   the file stays there: its retry writes it again in its place (an
  //   append is never counted twice) over the keys the repair gave it.
  // Under the file lock or open exclusively, a commit that fails once its
  // index update began also ends the batch: the keys of the batch's earlier
  // commits (each of which returned true) are not in the tags until that
  // repair puts them in.
  bool Commit();
  // Forgets the pending change unwritten, now and at the next movement: the
  // object shows the record as the disk holds it (a pending append, which
  // never became a record, leaves it at EOF, the record Append reserved
  // still deleted) and gives back the lock a kAuto write took. A memo
  // already written to a new block stays unreferenced.
  void Discard();
  bool Delete();
  bool Recall();
  bool Zap();   // exclusive
  bool Pack();  // exclusive; rebuilds the indexes
  // Appends every record of another table (fields matched by name) for which
  // `accept` holds on the source.
  bool AppendFrom(const std::string& path,
                  const std::function<bool(const DbServer&)>& accept = {});
  // Writes the records visible through order, scope and filter to a new
  // plain dBASE file.
  bool CopyTo(const std::string& path);
  // Sum over every record not deleted, scope and filter lifted.
  double TotField(std::string_view name);

  // ---- locks ----
  bool RLock();
  bool RLock(uint32_t recno);
  // Every record lock and the file lock; a pending change is committed and
  // what the file lock kept in memory (index pages) is written first. The
  // locks go in any case; false (the reason in Status()) when one of those
  // writes failed: the pending change is dropped uncommitted (see Commit
  // for what of it the disk may hold), or the batch's keys are not all in
  // the tags (the index carries the mark of a writer that failed, and the
  // next object to write or walk repairs it: every commit that returned
  // true is then found by every tag).
  bool Unlock();
  // The file lock: no other object can lock or append a record. Bulk work
  // under it keeps the index changes of its commits in memory and writes
  // them once, at Unlock (or Close); until then other objects walk the
  // index as it was and their key changes are refused (Locked).
  bool FLock();
  bool IsLocked(uint32_t recno) const;
  // Whether another object holds the file lock (its record locks do not
  // count): a caller refused a record learns whether the table is held whole.
  bool FileLockedElsewhere() const;
  // Whether another object, of this process or another one, holds record
  // `recno` or the file lock. False also when the query fails.
  bool LockedElsewhere(uint32_t recno) const;
  // Whether another object of this process, open on the same file, holds
  // record `recno` or the file lock: a record refused here is then held by
  // a window of this very program, not by another workstation.
  bool LockedInThisProcess(uint32_t recno) const;
  // That object, so that its window can be named; nullptr when none.
  const DbServer* HolderInThisProcess(uint32_t recno) const;
  const std::set<uint32_t>& Locks() const { return locks_; }
  void SetConcurrency(Concurrency c) { concurrency_ = c; }
  Concurrency GetConcurrency() const { return concurrency_; }

  // ---- notifications ----
  int Attach(Observer observer) { return notifier_.Attach(std::move(observer)); }
  void Detach(int id) { notifier_.Detach(id); }
  void SuspendNotification() { notifier_.Suspend(); }
  void ResetNotification() { notifier_.Reset(); }
  void NotifyFileChanged() { Notify(NotifyKind::kFileChanged); }

  // ---- state save/restore ----
  // Restore selects the saved order, puts back both of its scopes and the
  // very filter object that was saved (none when none was), then GoTo the
  // saved record (EOF when it stood at EOF). Notifications are the caller's.
  DbState SaveState() const;
  void RestoreState(const DbState& s);

 private:
  struct IndexFile;
  struct Relation;

  bool Fail(db::Status s);
  bool Ok();
  void Notify(NotifyKind kind, int field = -1);
  uint32_t LastRecCached() const;

  // Index files and orders (dbserver_index.cpp).
  db::Status BuildOrders();
  bool SyncIndexes();
  bool AddIndexFile(const std::string& path, bool structural, bool create);
  bool RebuildIndexes(const std::function<void(uint32_t)>& progress = {}, uint32_t every = 0);
  bool ComputeEntries(const std::vector<const Order*>& orders,
                      std::vector<std::vector<CdxFileEntry>>* entries,
                      const std::function<void(uint32_t)>& progress, uint32_t every);
  Order* Current();
  const Order* Current() const;

  // Movement (dbserver_move.cpp).
  bool LoadRecord(uint32_t recno);
  // The record of an index entry: from the records read ahead when they hold.
  bool LoadEntry(uint32_t recno);
  // Makes `image` (record_length bytes) the current record, number recno.
  void SetImage(uint32_t recno, std::string_view image);
  // Reads the header state of every index file into now_ (one read each);
  // false when the table has no structural index or a read fails.
  bool ReadNow();
  // Whether what was kept under `kept` still holds (open exclusively: always).
  bool Kept(const std::vector<CdxFile::State>& kept) const;
  // The states to label what is read now with (read first when not yet).
  std::vector<CdxFile::State> Label();
  // Takes the structure read lock for the rest of a step that needs the files
  // (shared opens: a table open exclusively is walked without one).
  void NeedLock();
  // Reads the records of the entries read ahead from ahead_.run[from] on.
  void PreloadAhead(size_t from);
  // LoadRecord for a walk in record order: from a run of records read at once.
  bool LoadInRun(uint32_t recno, bool forward);
  void SetEof();
  bool Visible() const;
  bool BeginMove();
  void AfterMove(NotifyKind kind);
  bool NaturalWalk(int64_t from, bool forward);
  std::optional<CdxFileEntry> RangeEdge(const Order& o, bool first);
  std::optional<CdxFileEntry> Step(const Order& o, const CdxFileEntry& from, bool forward);
  // `leaving`: the record a step leaves, never landed on again.
  bool OrderWalk(const Order& o, std::optional<CdxFileEntry> e, bool forward,
                 bool fromAhead = false, uint32_t leaving = 0);
  bool AheadValid(const Order& o, bool physicalForward);
  bool StartAhead(const Order& o, const CdxFileEntry& at, bool physicalForward);
  std::optional<CdxFileEntry> NextAhead(const Order& o);
  bool GoEdge(bool top);
  bool SkipOne(bool forward, bool aheadValid);
  // The entry the cursor stands on in order o (see at_).
  CdxFileEntry Position(const Order& o) const;
  // Fails with a status naming the tag and the table; a Corrupt one marks
  // the tag damaged.
  bool IndexFail(const Order& o, const db::Status& s);
  bool Damaged(const Order& o, const std::string& what);
  // Keeps at_ right after the current record was written from `before`.
  void KeepPosition(const std::string& before);
  db::Status CheckIndexesAtOpen();
  void SyncChildren();

  // Changes and locks (dbserver.cpp).
  bool FlushPending();
  // Forgets a pending change that can no longer be written under the lock
  // it was made under: the buffer shows the record as the disk holds it (an
  // append, which never became a record, leaves the cursor at EOF).
  void DropPending();
  // Puts the deleted blank Append reserved back over a pending append whose
  // commit failed (best effort).
  void BlankFailedAppend();
  bool PrepareWrite();
  void KeyChanges(const std::string* oldImage, const std::string& newImage,
                  std::vector<KeyChange>* changes) const;
  // The keys to add are moved out of `changes`.
  bool ApplyKeyChanges(std::vector<KeyChange>* changes);
  // Puts into the tags the keys a batch holds back.
  bool ApplyDeferred();

  // Crash-consistent index updates (dbserver_update.cpp).
  // Refuses while another writer holds the index in a batch; repairs an
  // index left stale or found damaged.
  bool IndexesWritable();
  // The repair from the journals a dead writer left (see the contract).
  bool RollBackIndexes();
  // Marks the tag damaged here and, through the index header, for writers.
  void NoteDamage(const Order& o);
  // At the start of a movement: an index left stale by a writer that died
  // is repaired before anything is walked (see the contract).
  void MendStaleIndex();
  // Whether an index file carries the mark of a writer that is gone (under
  // the structure lock, or for a mark a batch would hold: see file_lock.h).
  bool DeadWriterMark() const;
  // What a repair through an object of its own came to.
  enum class Mend { kMended, kNothingLeft, kCannot };
  // Repairs a dead writer's index through an object of its own that may
  // write, leaving this one's orders and positions as they are. kCannot:
  // this process could not open the files to write, or a write failed.
  Mend MendThroughAnother();
  // With the structure read lock held in *lock (shared opens), mends every
  // dead writer's mark found under it, letting the lock go for each mend
  // and taking it again; false when a mark is left that this process
  // cannot mend.
  bool MendDeadWriters(std::optional<StructureReadLock>* lock);
  // Takes the structure read lock of a walk (shared opens); a mark found
  // under it whose writer is gone is mended before anything is read.
  void TakeWalkLock(std::optional<StructureReadLock>* lock);
  // Fails with a status that says so when the index carries a dead writer's
  // mark that nobody here could mend (no write rights on the files).
  bool StaleRefused(const Order& o);
  // Sets the mark (and starts the journal) unless a batch holds it already;
  // `recno` (when not 0) is the record about to be written with the image
  // the index keys (nullptr: none), noted in the journal before the mark:
  // *noted says whether it was.
  bool BeginIndexUpdate(uint32_t recno = 0, const std::string* oldImage = nullptr, bool* noted = nullptr);
  bool EndIndexUpdate(bool finish);
  // After a failed update of the index: what a batch holds is dropped, and
  // the mark stays on disk, no longer this object's. Its next step, as any
  // other object's, finds the index stale and repairs it (the journal covers
  // every page written under the mark) before anything else: a new run of
  // changes never starts over one left unrepaired. Returns false (the
  // caller's status stays).
  bool AbandonIndexUpdate();
  bool FinishBatch();
  bool CountCommit();
  bool SetDeletedFlag(bool deleted);
  bool EnsureExclusive(const char* what);
  bool LockRecord(uint32_t recno);
  void ReleaseAutoLock();

  db::Status status_;
  std::string path_;
  bool shared_ = true;
  bool readOnly_ = false;
  std::unique_ptr<DbfFile> dbf_;
  std::vector<std::unique_ptr<IndexFile>> indexes_;
  std::vector<Order> orders_;
  int order_ = 0;

  // The current record: its number, its bytes as on disk when read, and the
  // pending image when a write is pending.
  uint32_t recno_ = 0;
  bool eof_ = true;
  bool bof_ = false;
  bool found_ = false;
  std::string image_;
  std::string pending_;
  bool dirty_ = false;
  // Why the last pending change was dropped uncommitted: told again by
  // Commit and Unlock until this object moves, appends or changes a record.
  db::Status dropped_;
  bool appendPending_ = false;  // appended, keys not yet in the indexes
  // Appended alone with the file (exclusive or under the file lock): nothing
  // on disk yet, the commit writes the record whole with the count.
  bool appendDeferred_ = false;
  // Index changes held in memory (with the "being updated" mark on disk)
  // while the table is open exclusively or under this object's file lock;
  // written when the lock ends or the table closes.
  bool batch_ = false;
  bool updateLock_ = false;  // the update lock held for the batch (file lock)
  // Keys a batch's commits add, by index file and tag: they go into the tags
  // many at a time (each leaf written once for all of its new keys) before
  // this object reads the index, takes a key out, or the batch ends.
  std::map<std::pair<CdxFile*, int>, std::vector<CdxFileEntry>> deferred_;
  size_t deferredCount_ = 0;
  size_t deferredLast_ = 0;  // the most keys a tag took at the last ApplyDeferred (capped)
  std::vector<KeyChange> changes_;  // Commit's key changes
  mutable std::vector<std::optional<Value>> cache_;

  // Entries of the controlling order read ahead of the current record by a
  // walk, in the direction it goes through the tree (a descending tag walked
  // top-down, any tag walked upward, go backwards), one index walk for a run
  // of steps. They are used only while the tag's change counter is still
  // `counter` (so the index is as it was when they were read), the cursor
  // still stands on `at` and the walk goes the same way.
  struct ReadAhead {
    const CdxFile* file = nullptr;  // none: nothing read ahead
    int tag = -1;
    bool physicalForward = true;
    uint32_t counter = 0;
    CdxFileEntry at;
    std::vector<CdxFileEntry> run;
    size_t next = 0;
    // The records of run[loaded.first, loaded.second), by record number
    // (offsets into `images`), valid while the index states are `states`.
    std::vector<CdxFile::State> states;
    std::unordered_map<uint32_t, size_t> records;
    std::string images;
    std::pair<size_t, size_t> loaded{0, 0};
    size_t window = 8;  // entries whose records the next preload reads
  };
  ReadAhead ahead_;

  // The entry of the controlling order the cursor stands on, set by every
  // walk that lands on a record; valid while the cursor stays on that record
  // in that order, a rebuild of its tag in place (a reindex, a repair)
  // included. Without it (after GoTo, Append, a change of order) the
  // position is the current record's key.
  struct Standing {
    const CdxFile* file = nullptr;
    int tag = -1;
    CdxFileEntry entry;
  };
  std::optional<Standing> at_;

  // Records read in one run by a walk in record order; dropped by every write
  // of this object, and kept for others' changes as the contract says.
  std::string run_;
  uint32_t runFirst_ = 0;
  uint32_t runCount_ = 0;
  std::vector<CdxFile::State> runStates_;  // shared opens: what the run holds under
  // The index files' states read at the start of the current movement.
  std::vector<CdxFile::State> now_;
  bool nowRead_ = false;
  // False on a file system where an unlocked read may be stale (see fs_kind.h).
  bool keepBetweenSteps_ = true;
  // A step takes the structure read lock only when it needs the files.
  bool lazyWalk_ = false;
  std::optional<StructureReadLock> walkLock_;
  bool indexDamaged_ = false;  // the structural index could not be opened
  bool opening_ = false;       // Open's first movement: a stale index is reported, not mended
  // The walk's lock found a dead writer's mark that could not be mended:
  // the index is not walked (its pages may be half written).
  bool staleUnmended_ = false;
  // The index states, read under the structure lock, under which a repair
  // through another object failed.
  std::vector<CdxFile::State> unmendable_;

  FilterPtr filter_;
  std::vector<std::unique_ptr<Relation>> relations_;
  std::vector<DbServer*> parents_;

  std::set<uint32_t> locks_;
  std::optional<uint32_t> autoLock_;
  bool fileLocked_ = false;
  Concurrency concurrency_ = Concurrency::kAuto;

  Notifier notifier_;
  mutable uint32_t lastRec_ = 0;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_DBSERVER_H_
