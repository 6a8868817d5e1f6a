// DbServer: opening, fields, record changes, locks, notifications, state.
// Movement lives in dbserver_move.cpp, orders and indexes in
// dbserver_index.cpp.
#include "platform/db/dbserver.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_page.h"
#include "platform/db/dbf_file.h"
#include "platform/db/dbserver_internal.h"
#include "platform/db/field_codec.h"
#include "platform/db/file_lock.h"
#include "platform/db/fs_kind.h"
#include "platform/db/image_source.h"
#include "platform/db/path_resolve.h"
#include "platform/db/write_watch.h"

namespace db {

Value EmptyValueOf(const FieldSpec& spec) {
  switch (spec.type) {
    case 'C':
      return std::string(static_cast<size_t>(std::max(spec.len, 0)), ' ');
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      return 0.0;
    case 'D':
    case 'T':
      return rt::Date();
    case 'L':
      return false;
    default:
      return std::string();
  }
}

namespace {

// The objects of this process with a table open, so that a record one of
// them is refused can be told held here or by another process.
struct OpenObjectList {
  std::mutex mutex;
  std::set<const DbServer*> objects;
};

OpenObjectList& OpenObjectsOfProcess() {
  static OpenObjectList list;
  return list;
}

bool SameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool NeverCommitted(std::string_view image) {
  return !image.empty() && (image[0] == '*' || image[0] == ' ') &&
         image.find_first_not_of(' ', 1) == std::string_view::npos;
}

DbServer::DbServer() = default;

DbServer::~DbServer() {
  Close();
  ClearRelations();
  for (DbServer* parent : std::vector<DbServer*>(parents_)) {
    std::erase_if(parent->relations_, [this](const auto& r) { return r->child == this; });
  }
}

Status DbServer::Create(const std::string& path, const std::vector<FieldSpec>& fields) {
  return CreateTable(path, fields);
}

bool DbServer::Fail(db::Status s) {
  status_ = std::move(s);
  return false;
}

bool DbServer::Ok() {
  status_ = db::Status::OK();
  return true;
}

void DbServer::Notify(NotifyKind kind, int field) { notifier_.Send(Notification{kind, field}); }

// ---- open and close ----

bool DbServer::OpenIn(const std::string& folder, std::string_view name, bool shared,
                      bool readOnly) {
  return Open(WithTrailingSlash(folder) + std::string(name) + ".tdz", shared, readOnly);
}

bool DbServer::Open(const std::string& path, bool shared, bool readOnly) {
  Close();
  const std::optional<std::string> resolved = ResolvePath(path);
  if (!resolved) return Fail(db::Status::NotFound("missing table file " + path));
  auto dbf = std::make_unique<DbfFile>();
  OpenOptions options;
  options.exclusive = !shared;
  options.readOnly = readOnly;
  const db::Status s = dbf->Open(*resolved, options);
  if (!s.ok()) return Fail(s);
  dbf_ = std::move(dbf);
  {
    OpenObjectList& open = OpenObjectsOfProcess();
    const std::lock_guard<std::mutex> hold(open.mutex);
    open.objects.insert(this);
  }
  path_ = *resolved;
  shared_ = shared;
  readOnly_ = readOnly;
  keepBetweenSteps_ = !shared || UnlockedReadsCoherentFor(dbf_->fd());
  cache_.assign(dbf_->Fields().size(), std::nullopt);
  // The structural index is attached when it exists; a table works without,
  // and a damaged one leaves it without orders until the index is rebuilt.
  if (const auto cdx = ResolvePath(ReplaceExtension(path_, ".cdx"))) {
    if (!AddIndexFile(*cdx, true, false) && status_.IsCorrupt()) {
      indexDamaged_ = true;
      status_ = db::Status::Corrupt("damaged index of " + path_ + " (rebuild the index): " + status_.message());
    }
  }
  const db::Status damage = CheckIndexesAtOpen();
  opening_ = true;
  GoTop();
  opening_ = false;
  for (const auto& file : indexes_) {
    if (file->stale) {
      status_ = db::Status::StaleIndex("index " + file->path + " of " + path_ + " left half updated: to be rebuilt");
      return true;
    }
  }
  // The table is usable in record order; the status tells of the index.
  if (!damage.ok()) {
    status_ = damage;
    return true;
  }
  return Ok();
}

bool DbServer::IsOpen() const { return dbf_ != nullptr; }

void DbServer::Close() {
  runCount_ = 0;
  if (!dbf_) return;
  if (!FlushPending()) BlankFailedAppend();
  FinishBatch();
  Notify(NotifyKind::kClose);
  orders_.clear();
  ahead_ = ReadAhead{};
  at_.reset();
  indexDamaged_ = false;
  indexes_.clear();
  // Closing the descriptor releases every lock this object holds.
  {
    OpenObjectList& open = OpenObjectsOfProcess();
    const std::lock_guard<std::mutex> hold(open.mutex);
    open.objects.erase(this);
  }
  dbf_->Close();
  dbf_.reset();
  locks_.clear();
  autoLock_.reset();
  fileLocked_ = false;
  filter_.reset();
  order_ = 0;
  recno_ = 0;
  eof_ = true;
  bof_ = false;
  image_.clear();
  pending_.clear();
  dirty_ = false;
  dropped_ = db::Status::OK();
  appendPending_ = false;
  appendDeferred_ = false;
  batch_ = false;
  updateLock_ = false;
  deferred_.clear();
  deferredCount_ = 0;
  cache_.clear();
  path_.clear();
}

// ---- fields ----

int DbServer::FieldCount() const { return dbf_ ? dbf_->FieldCount() : 0; }

const std::vector<FieldSpec>& DbServer::Fields() const {
  static const std::vector<FieldSpec> kNone;
  return dbf_ ? dbf_->Fields() : kNone;
}

int DbServer::FieldIndex(std::string_view name) const {
  return dbf_ ? dbf_->FieldIndex(name) : -1;
}

int DbServer::FieldPos(std::string_view name) const { return FieldIndex(name) + 1; }

const FieldSpec& DbServer::Field(int index) const {
  static const FieldSpec kNone;
  if (!dbf_ || index < 0 || index >= dbf_->FieldCount()) return kNone;
  return dbf_->Fields()[index];
}

Value DbServer::FieldValue(int index) const {
  if (!dbf_ || index < 0 || index >= dbf_->FieldCount()) return Value{};
  const FieldSpec& spec = dbf_->Fields()[index];
  if (eof_) return EmptyValueOf(spec);
  // Only memos are kept: they cost a read of the memo file, every other field
  // decodes from the record's bytes faster than a kept copy is copied out.
  if (!IsMemoType(spec.type)) {
    // Decoded straight into the result (scans read every field of every
    // record); the types DecodeField cannot read come through GetValue.
    const std::string& record = dirty_ ? pending_ : image_;
    if (spec.type != 'V' && spec.type != 'Q' && spec.type != 'W' && record.size() == dbf_->record_length()) {
      return DecodeField(spec, std::string_view(record).substr(dbf_->FieldOffset(index), spec.len),
                         dbf_->code_page());
    }
    Value v;
    if (!dbf_->GetValue(record, index, &v).ok()) v = EmptyValueOf(spec);
    return v;
  }
  auto& cached = cache_[index];
  if (!cached) {
    Value v;
    if (!dbf_->GetValue(dirty_ ? pending_ : image_, index, &v).ok()) v = EmptyValueOf(spec);
    cached = std::move(v);
  }
  return *cached;
}

Value DbServer::FieldGet(std::string_view name) const { return FieldValue(FieldIndex(name)); }

Value DbServer::FieldGet(int pos) const { return FieldValue(pos - 1); }

bool DbServer::FieldBlank(std::string_view name) const {
  const int index = FieldIndex(name);
  if (!dbf_ || eof_ || index < 0 || index >= dbf_->FieldCount()) return true;
  const std::string& record = dirty_ ? pending_ : image_;
  if (record.size() != dbf_->record_length()) return true;
  const std::string_view bytes =
      std::string_view(record).substr(dbf_->FieldOffset(index), dbf_->Fields()[index].len);
  return bytes.find_first_not_of(' ') == std::string_view::npos;
}

bool DbServer::Deleted() const { return !eof_ && DbfFile::IsDeleted(dirty_ ? pending_ : image_); }

bool DbServer::FieldPut(std::string_view name, const Value& v) {
  const int index = FieldIndex(name);
  if (index < 0) return Fail(db::Status::InvalidArgument("no field " + std::string(name)));
  return FieldPut(index + 1, v);
}

bool DbServer::FieldPut(int pos, const Value& v) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  const int index = pos - 1;
  if (index < 0 || index >= dbf_->FieldCount()) {
    return Fail(db::Status::InvalidArgument("no field at position " + std::to_string(pos)));
  }
  if (!PrepareWrite()) return false;
  // PutValue changes the image only once the value is encoded: a refused
  // value leaves the pending record as it was.
  const db::Status s = dbf_->PutValue(&pending_, index, v);
  if (!s.ok()) return Fail(s);
  cache_[index].reset();
  Notify(NotifyKind::kFieldChanged, index);
  return Ok();
}

// Makes the current record writable: refuses at EOF and on read-only tables,
// takes the automatic lock in kAuto mode, and starts the pending image.
bool DbServer::PrepareWrite() {
  if (readOnly_) return Fail(db::Status::NotSupported("table opened read-only"));
  if (eof_) return Fail(db::Status::NotFound("no current record (EOF)"));
  if (dirty_) return true;
  dropped_ = db::Status::OK();
  if (concurrency_ == Concurrency::kAuto && !IsLocked(recno_)) {
    const db::Status s = TryRecordLock(dbf_->fd(), recno_);
    if (!s.ok()) return Fail(s.IsLocked() ? s : db::Status::Locked(s.message()));
    locks_.insert(recno_);
    autoLock_ = recno_;
    // Read what the lock now protects: another writer may have changed it.
    StructureReadLock guard(dbf_->fd());
    if (!LoadRecord(recno_)) return false;
  }
  pending_ = image_;
  dirty_ = true;
  return true;
}

// ---- record changes ----

bool DbServer::FlushPending() { return !dirty_ || Commit(); }

namespace {

// The write of `pending` over `onDisk` (record `recno`), as a watcher sees it.
RecordWrite WatchedWrite(const DbfFile& dbf, const std::string& path, uint32_t recno, bool appended,
                         const std::string& onDisk, const std::string& pending) {
  RecordWrite w;
  w.path = path;
  w.recno = recno;
  w.appended = appended;
  // An appended record is, on disk, the deleted blank Append reserves (or
  // nothing yet): undone, it becomes that blank again.
  std::string before = onDisk;
  if (appended) {
    before = dbf.BlankRecord();
    before[0] = '*';
  }
  w.deletedBefore = DbfFile::IsDeleted(before);
  w.deletedAfter = DbfFile::IsDeleted(pending);
  const std::vector<FieldSpec>& fields = dbf.Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    // A field the engine cannot read (a foreign type) is neither read nor undone.
    Value b, a;
    if (!dbf.GetValue(before, static_cast<int>(i), &b).ok() || !dbf.GetValue(pending, static_cast<int>(i), &a).ok())
      continue;
    if (a != b) w.changes.push_back({fields[i].name, std::move(b), std::move(a)});
  }
  return w;
}

}  // namespace

bool DbServer::Commit() {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (!dirty_) {
    ReleaseAutoLock();
    return dropped_.ok() ? Ok() : Fail(dropped_);
  }
  {
    // Inside a batch nobody else writes (exclusive open or this object's
    // file lock) and the index pages are this object's until written.
    std::optional<StructureLock> guard;
    if (!batch_) {
      guard.emplace(dbf_->fd());
      if (!guard->ok()) return Fail(guard->status());
    }
    // A batch's index is this object's alone: nothing to read again.
    if (!batch_ && (!SyncIndexes() || !IndexesWritable())) return false;
    // The keys the indexes hold are those of the record as it is on disk now
    // (another object may have written it without a lock); a record appended
    // by this object is not in the indexes yet.
    std::string old;
    if (!appendPending_) {
      const db::Status s = dbf_->ReadRecord(recno_, &old);
      if (!s.ok()) return Fail(s);
    }
    if (const WriteWatcher& watcher = CurrentWriteWatcher()) {
      const db::Status w = watcher(WatchedWrite(*dbf_, path_, recno_, appendPending_, old, pending_));
      if (!w.ok()) return Fail(w);
    }
    // Kept across commits (a bulk append makes thousands).
    std::vector<KeyChange>& changes = changes_;
    changes.clear();
    KeyChanges(appendPending_ ? nullptr : &old, pending_, &changes);
    // Nothing is written into a tag known to be damaged, the record included.
    for (const KeyChange& c : changes) {
      if (c.order->file()->TagDamaged(c.order->tag())) return Damaged(*c.order, "not written until rebuilt");
    }
    // The mark goes on before the record changes: a writer that dies
    // between the record and its keys leaves a stale index, never a quiet
    // one.
    // A single commit holds its index pages as a batch does: each is
    // written once, when every key is in, after the journal got their old
    // images in one write.
    if (!changes.empty() && !batch_) {
      for (const auto& file : indexes_) file->cdx->BeginBatch();
    }
    const std::string* oldImage = appendPending_ ? nullptr : &old;
    bool noted = false;
    if (!changes.empty() && !BeginIndexUpdate(recno_, oldImage, &noted)) return AbandonIndexUpdate();
    // The journal learns which record changes before it does (a run that
    // starts here noted it already).
    for (const auto& file : indexes_) {
      const db::Status j = changes.empty() || noted ? db::Status::OK() : file->cdx->JournalRecord(recno_, oldImage);
      if (!j.ok()) {
        Fail(j);
        return AbandonIndexUpdate();
      }
    }
    runCount_ = 0;
    ahead_ = ReadAhead{};
    db::Status s;
    const bool appendedWhole = appendDeferred_;
    if (appendDeferred_) {
      // Alone with the file: the record and then the count, so that the
      // record is whole before anyone counts it.
      uint32_t n = 0;
      s = dbf_->AppendRecord(pending_, &n);
      if (s.ok() && n != recno_) s = db::Status::IOError("record " + std::to_string(recno_) + " of " + path_ + " taken");
    } else if (appendPending_ && pending_[0] == ' ') {
      // The deleted blank Append reserved turns live only once its bytes
      // are all there: they go first under the deletion mark, the mark goes
      // last, in a write of its own. A write is not whole until it returns:
      // the kernel stops one that crosses a page of the file at the page's
      // edge when its process is killed, and a power cut may keep any part.
      pending_[0] = '*';
      s = dbf_->WriteRecord(recno_, pending_);
      pending_[0] = ' ';
      if (s.ok()) s = dbf_->SetDeleted(recno_, false);
      if (!s.ok()) BlankFailedAppend();
    } else {
      s = dbf_->WriteRecord(recno_, pending_);
    }
    if (s.ok()) {
      // The record is on disk and counted: should anything after this fail,
      // the retry writes it again in its place (never appends it anew), and
      // reads the keys the index holds from it (the repair of the failure
      // keys it as it stands).
      appendDeferred_ = false;
      appendPending_ = false;
      if (const WrittenWatcher& written = CurrentWrittenWatcher()) written(path_, recno_);
    }
    if (!s.ok() || !ApplyKeyChanges(&changes)) {
      if (!s.ok()) Fail(s);
      // The record may be on disk with the keys of the tags stale: the mark
      // stays, and the repair puts the keys as the record says.
      if (!changes.empty()) AbandonIndexUpdate();
      return false;
    }
    // Readers that keep records or entries learn of the commit by the commit
    // counter: moved as the mark is cleared, else on its own (a batch keeps
    // its mark until it ends).
    // A record appended whole is new to every reader: nothing to tell.
    if ((changes.empty() || batch_) && !appendedWhole && !CountCommit()) return false;
    if (!changes.empty() && !EndIndexUpdate(false)) return false;
    KeepPosition(image_);
    // Nothing is pending any more: the buffers change places, no copy.
    image_.swap(pending_);
    dirty_ = false;
  }
  ReleaseAutoLock();
  return Ok();
}

// The entries of the current record to move in every tag whose key (or FOR
// membership) differs between the two images; without an old image (a new
// record) only additions.
void DbServer::KeyChanges(const std::string* oldImage, const std::string& newImage,
                          std::vector<KeyChange>* changes) const {
  const ImageSource before(*dbf_, oldImage ? *oldImage : newImage, recno_);
  const ImageSource after(*dbf_, newImage, recno_);
  // A record that looks never committed may lack its entries (a rebuild
  // leaves them out): its new keys go in whether or not they changed.
  const bool unsure = oldImage && NeverCommitted(*oldImage);
  for (const Order& o : orders_) {
    const bool wasIn = oldImage && o.Includes(before);
    const bool isIn = o.Includes(after);
    std::string oldKey = wasIn ? o.KeyOf(before) : std::string();
    std::string newKey = isIn ? o.KeyOf(after) : std::string();
    if (wasIn == isIn && oldKey == newKey && !(unsure && isIn)) continue;
    if (unsure && wasIn && isIn && oldKey == newKey) {
      changes->push_back(KeyChange{&o, std::nullopt, CdxFile::Entry{std::move(newKey), recno_}});
      continue;
    }
    KeyChange c{&o, std::nullopt, std::nullopt};
    if (wasIn) c.erase = CdxFile::Entry{std::move(oldKey), recno_};
    if (isIn) c.insert = CdxFile::Entry{std::move(newKey), recno_};
    changes->push_back(std::move(c));
  }
}

// Called under the structure lock (or inside a batch). Inside a batch the
// keys a commit only adds wait to go in many at a time; a commit that takes
// a key out puts in what waits first, so that it finds every key it takes.
bool DbServer::ApplyKeyChanges(std::vector<KeyChange>* changes) {
  const bool defer =
      batch_ && std::none_of(changes->begin(), changes->end(), [](const KeyChange& c) { return c.erase.has_value(); });
  if (!defer && !ApplyDeferred()) return false;
  for (KeyChange& c : *changes) {
    if (c.erase) {
      const db::Status s = c.order->file()->Erase(c.order->tag(), *c.erase);
      if (!s.ok()) return Fail(s);
    }
    if (c.insert && defer) {
      auto& waiting = deferred_[{c.order->file(), c.order->tag()}];
      // As many as a tag took last time: the batch's keys are not moved
      // again and again as the list grows.
      if (waiting.empty()) waiting.reserve(deferredLast_);
      waiting.push_back(std::move(*c.insert));
      ++deferredCount_;
    } else if (c.insert) {
      const db::Status s = c.order->file()->Insert(c.order->tag(), *c.insert);
      if (!s.ok()) return Fail(s);
    }
  }
  return true;
}

bool DbServer::ApplyDeferred() {
  if (deferred_.empty()) return true;
  auto waiting = std::move(deferred_);
  deferred_.clear();
  deferredCount_ = 0;
  deferredLast_ = 0;
  for (const auto& [where, entries] : waiting) {
    deferredLast_ = std::max(deferredLast_, std::min<size_t>(entries.size(), 2048));
  }
  for (auto& [where, entries] : waiting) {
    // The keys of a tag share most of their bytes: sorted here on the bytes
    // that differ, far cheaper than whole comparisons; those of a tag on a
    // rising key come in order already.
    const auto less = [](const CdxFile::Entry& a, const CdxFile::Entry& b) {
      return cdx::CompareItem(a.key, a.recno, b.key, b.recno) < 0;
    };
    if (!std::is_sorted(entries.begin(), entries.end(), less)) index_detail::SortEntrySet(&entries);
    const db::Status s = where.first->InsertMany(where.second, std::move(entries));
    if (!s.ok()) return Fail(s);
  }
  return true;
}

bool DbServer::Append() {
  runCount_ = 0;
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (readOnly_) return Fail(db::Status::NotSupported("table opened read-only"));
  if (!FlushPending()) return false;
  dropped_ = db::Status::OK();
  ReleaseAutoLock();
  uint32_t n = 0;
  // On disk the new record is deleted until its commit writes it whole: a
  // writer that dies before never leaves a blank live record. Its images are
  // made in the buffers of the last one (a bulk append makes thousands):
  // nothing is pending now, and the current image stays until it succeeds.
  pending_.assign(dbf_->record_length(), ' ');
  pending_[0] = '*';
  const std::string& reserved = pending_;
  if (!shared_ || fileLocked_) {
    // Alone with the file nobody else appends: the number is the next one,
    // and the record reaches the file whole at its commit (a writer that
    // dies before leaves nothing).
    n = dbf_->RecordCount();
    if (n == 0xFFFFFFFFu) return Fail(db::Status::IOError("table full: " + path_));
    ++n;
    if (!fileLocked_) {
      const db::Status s = TryRecordLock(dbf_->fd(), n);
      if (!s.ok()) return Fail(s);
    }
    // The newest record: it goes at the end of the locks (a bulk append
    // under the file lock holds thousands).
    locks_.insert(locks_.end(), n);
    lastRec_ = n;
    appendDeferred_ = true;
  } else {
    // The indexes are not touched here (the keys go in at commit, which
    // looks at the tag directory then).
    // Alone with the file (exclusive, or under this object's file lock,
    // which refuses every other append) no structure lock is needed.
    std::optional<StructureLock> guard;
    if (shared_ && !fileLocked_) {
      guard.emplace(dbf_->fd());
      if (!guard->ok()) return Fail(guard->status());
    }
    // The new record is this object's until it is unlocked (committing does
    // not release it); the locks already held stay. Its lock is taken before
    // anything is written: under another's file lock nothing is appended.
    const auto lockIt = [this](uint32_t recno) {
      return fileLocked_ ? db::Status::OK() : TryRecordLock(dbf_->fd(), recno);
    };
    const db::Status s = dbf_->AppendRecord(reserved, &n, lockIt);
    if (!s.ok()) return Fail(s);
    locks_.insert(locks_.end(), n);
    lastRec_ = n;
  }
  // The keys go into the indexes at commit (or at the next move), once:
  // the blank keys would only be replaced.
  recno_ = n;
  image_ = pending_;
  pending_[0] = ' ';
  dirty_ = true;
  appendPending_ = true;
  eof_ = false;
  bof_ = false;
  std::fill(cache_.begin(), cache_.end(), std::nullopt);
  AfterMove(NotifyKind::kAppend);
  return Ok();
}

bool DbServer::SetDeletedFlag(bool deleted) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (!PrepareWrite()) return false;
  pending_[0] = deleted ? '*' : ' ';
  if (!Commit()) return false;
  Notify(deleted ? NotifyKind::kDelete : NotifyKind::kRecall);
  return true;
}

bool DbServer::Delete() { return SetDeletedFlag(true); }

bool DbServer::Recall() { return SetDeletedFlag(false); }

bool DbServer::EnsureExclusive(const char* what) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (shared_ || readOnly_) {
    return Fail(db::Status::Locked(std::string(what) + " needs the table open exclusively"));
  }
  return FlushPending() && FinishBatch();
}

bool DbServer::Zap() {
  runCount_ = 0;
  if (!EnsureExclusive("zap")) return false;
  const db::Status s = db::Zap(*dbf_);
  if (!s.ok()) return Fail(s);
  if (!RebuildIndexes()) return false;
  GoTop();
  NotifyFileChanged();
  return Ok();
}

bool DbServer::Pack() {
  runCount_ = 0;
  if (!EnsureExclusive("pack")) return false;
  const db::Status s = PackRecords(*dbf_, true);
  if (!s.ok()) return Fail(s);
  if (!RebuildIndexes()) return false;
  GoTop();
  NotifyFileChanged();
  return Ok();
}

bool DbServer::AppendFrom(const std::string& path,
                          const std::function<bool(const DbServer&)>& accept) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (readOnly_) return Fail(db::Status::NotSupported("table opened read-only"));
  if (!FlushPending()) return false;
  const std::optional<std::string> resolved = ResolvePath(path);
  if (!resolved) return Fail(db::Status::NotFound("missing table file " + path));
  std::error_code ec;
  if (std::filesystem::equivalent(*resolved, path_, ec)) {
    return Fail(db::Status::InvalidArgument("a table cannot be appended to itself"));
  }
  DbfFile src;
  OpenOptions options;
  options.readOnly = true;
  db::Status s = src.Open(*resolved, options);
  if (!s.ok()) return Fail(s);
  // The predicate sees the source record through a cursor of its own.
  DbServer cursor;
  if (accept && !cursor.Open(*resolved, true, true)) return Fail(cursor.Status());
  std::function<bool(const DbfFile&, uint32_t, std::string_view)> keep;
  if (accept) {
    keep = [&cursor, &accept](const DbfFile&, uint32_t recno, std::string_view) {
      return cursor.GoTo(recno) && accept(cursor);
    };
  }
  std::vector<uint32_t> appended;
  {
    StructureLock guard(dbf_->fd());
    if (!guard.ok()) return Fail(guard.status());
    if (!SyncIndexes() || !IndexesWritable()) return false;
    if (!BeginIndexUpdate()) return AbandonIndexUpdate();
    runCount_ = 0;
    ahead_ = ReadAhead{};
    s = db::AppendFrom(*dbf_, src, keep, &appended);
    // Index what was appended, also when the copy stopped half way.
    std::string image;
    for (const uint32_t n : appended) {
      const db::Status r = dbf_->ReadRecord(n, &image);
      if (!r.ok()) {
        Fail(r);
        return AbandonIndexUpdate();
      }
      const ImageSource rec(*dbf_, image, n);
      for (const Order& o : orders_) {
        if (!o.Includes(rec)) continue;
        const db::Status i = o.file()->Insert(o.tag(), CdxFile::Entry{o.KeyOf(rec), n});
        if (!i.ok()) {
          Fail(i);
          return AbandonIndexUpdate();
        }
      }
    }
    if (!EndIndexUpdate(false)) return false;
  }
  if (!s.ok()) return Fail(s);
  NotifyFileChanged();
  return Ok();
}

bool DbServer::CopyTo(const std::string& path) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (!FlushPending()) return false;
  const DbState saved = SaveState();
  SuspendNotification();
  std::vector<uint32_t> recnos;
  for (GoTop(); !eof_; Skip(1)) recnos.push_back(recno_);
  RestoreState(saved);
  ResetNotification();
  const db::Status s = CopyToPlainDbf(*dbf_, path, recnos);
  return s.ok() ? Ok() : Fail(s);
}

double DbServer::TotField(std::string_view name) {
  const int index = FieldIndex(name);
  if (!dbf_ || index < 0) return 0;
  FlushPending();
  // Every live record, whatever the scope and filter: read the file in
  // record order without moving the cursor.
  double total = 0;
  const uint32_t count = LastRec();
  std::string image;
  Value v;
  for (uint32_t n = 1; n <= count; ++n) {
    if (!dbf_->ReadRecord(n, &image).ok() || DbfFile::IsDeleted(image)) continue;
    if (dbf_->GetValue(image, index, &v).ok()) {
      if (const double* d = std::get_if<double>(&v)) total += *d;
    }
  }
  return total;
}

uint32_t DbServer::LastRec() {
  if (!dbf_) return 0;
  NeedLock();
  lastRec_ = dbf_->RecordCount();
  // A record appended alone with the file is this object's before its commit.
  if (appendDeferred_) lastRec_ = std::max(lastRec_, recno_);
  return lastRec_;
}

uint32_t DbServer::LastRecCached() const { return lastRec_; }

uint32_t DbServer::CountLive() {
  if (!dbf_) return 0;
  FlushPending();
  uint32_t live = 0;
  const uint32_t count = LastRec();
  std::string image;
  for (uint32_t n = 1; n <= count; ++n) {
    if (dbf_->ReadRecord(n, &image).ok() && !DbfFile::IsDeleted(image)) ++live;
  }
  return live;
}

// ---- locks ----

bool DbServer::RLock() {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (eof_) return Fail(db::Status::NotFound("no current record (EOF)"));
  for (const uint32_t n : std::set<uint32_t>(locks_)) {
    if (n == recno_) continue;
    if (!fileLocked_) UnlockRecord(dbf_->fd(), n);
    locks_.erase(n);
  }
  if (autoLock_ && *autoLock_ != recno_) autoLock_.reset();
  return LockRecord(recno_);
}

bool DbServer::RLock(uint32_t recno) {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (recno == 0 || recno > LastRec()) {
    return Fail(db::Status::NotFound("no record " + std::to_string(recno)));
  }
  return LockRecord(recno);
}

// Takes (or confirms) the lock of one record; an explicit lock is never
// released by the automatic rule. The current record is read again once
// locked, so that what the caller changes is what the lock protects.
bool DbServer::LockRecord(uint32_t recno) {
  if (autoLock_ == recno) autoLock_.reset();
  if (!fileLocked_) {
    const db::Status s = TryRecordLock(dbf_->fd(), recno);
    if (!s.ok()) return Fail(s.IsLocked() ? s : db::Status::Locked(s.message()));
  }
  locks_.insert(recno);
  if (recno == recno_ && !eof_ && !dirty_) {
    StructureReadLock guard(dbf_->fd());
    LoadRecord(recno_);
  }
  return Ok();
}

bool DbServer::Unlock() {
  if (!dbf_) return true;
  // A write that fails here is told; the locks go all the same (the mark a
  // failed end of a batch leaves is mended by the next writer, whoever),
  // and a change that could not be written goes with them: once they are
  // gone another workstation may write the record, and a later retry would
  // land over what it wrote.
  // A change dropped before is told again: nothing was written since.
  db::Status failed = dropped_;
  if (!FlushPending()) {
    failed = status_;
    // Under its lock still: nobody else may write the record.
    BlankFailedAppend();
  }
  // What the file lock kept in memory is written while it still holds.
  if (fileLocked_ && !FinishBatch() && failed.ok()) failed = status_;
  if (fileLocked_) {
    dbf_->SetSoleAppender(false);
    UnlockFile(dbf_->fd());
  } else {
    for (const uint32_t n : locks_) UnlockRecord(dbf_->fd(), n);
  }
  locks_.clear();
  autoLock_.reset();
  fileLocked_ = false;
  if (failed.ok()) return true;
  if (dirty_) dropped_ = failed;
  DropPending();
  return Fail(failed);
}

void DbServer::Discard() {
  if (!dbf_ || !dirty_) return;
  const bool append = appendPending_;
  DropPending();
  ReleaseAutoLock();
  Notify(append ? NotifyKind::kRecordMoved : NotifyKind::kFieldChanged);
}

void DbServer::DropPending() {
  if (!dirty_) return;
  const bool append = appendPending_;
  dirty_ = false;
  appendPending_ = false;
  appendDeferred_ = false;
  pending_.clear();
  std::fill(cache_.begin(), cache_.end(), std::nullopt);
  if (!append) {
    StructureReadLock guard(dbf_->fd());
    if (LoadRecord(recno_)) return;
  }
  // An append that failed is no record: there is nothing to show (what it
  // reserved on disk, if anything, stays deleted).
  SetEof();
}

// A failed append whose fields stayed under the deletion mark would look,
// to a repair of the index, to a reader that shows deleted records and to a
// Recall, like a committed record that was deleted. A write that fails too
// leaves them there, as a kill between the record's write and the mark's
// does: deleted, never live.
void DbServer::BlankFailedAppend() {
  if (!dirty_ || !appendPending_ || appendDeferred_) return;
  std::optional<StructureLock> guard;
  if (shared_ && !batch_) guard.emplace(dbf_->fd());
  std::string blank = dbf_->BlankRecord();
  blank[0] = '*';
  static_cast<void>(dbf_->WriteRecord(recno_, blank));
}

bool DbServer::FLock() {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (fileLocked_) return Ok();
  const db::Status s = TryFileLock(dbf_->fd());
  if (!s.ok()) return Fail(s.IsLocked() ? s : db::Status::Locked(s.message()));
  fileLocked_ = true;
  dbf_->SetSoleAppender(true);
  return Ok();
}

bool DbServer::IsLocked(uint32_t recno) const { return fileLocked_ || locks_.count(recno) > 0; }

bool DbServer::FileLockedElsewhere() const { return dbf_ && !fileLocked_ && IsFileLockedElsewhere(dbf_->fd()); }

bool DbServer::LockedElsewhere(uint32_t recno) const {
  return dbf_ && !IsLocked(recno) && IsRecordLockedElsewhere(dbf_->fd(), recno);
}

bool DbServer::LockedInThisProcess(uint32_t recno) const { return HolderInThisProcess(recno) != nullptr; }

const DbServer* DbServer::HolderInThisProcess(uint32_t recno) const {
  if (!dbf_) return nullptr;
  OpenObjectList& open = OpenObjectsOfProcess();
  const std::lock_guard<std::mutex> hold(open.mutex);
  for (const DbServer* other : open.objects) {
    if (other != this && other->dbf_ && other->IsLocked(recno) && SameFile(other->dbf_->fd(), dbf_->fd())) {
      return other;
    }
  }
  return nullptr;
}

void DbServer::ReleaseAutoLock() {
  if (!autoLock_) return;
  if (!fileLocked_) UnlockRecord(dbf_->fd(), *autoLock_);
  locks_.erase(*autoLock_);
  autoLock_.reset();
}

// ---- state ----

DbState DbServer::SaveState() const {
  DbState s;
  s.recno = eof_ ? 0 : recno_;
  s.order = order_;
  if (const Order* o = Current()) {
    s.top = o->scope(kTop).value;
    s.bottom = o->scope(kBottom).value;
  }
  s.filter = filter_;
  return s;
}

void DbServer::RestoreState(const DbState& s) {
  // An order that no longer exists leaves the scopes of the current one alone.
  Order* o = SetOrder(s.order) ? Current() : nullptr;
  if (o) {
    o->SetScope(kTop, s.top);
    o->SetScope(kBottom, s.bottom);
  }
  filter_ = s.filter;
  GoTo(s.recno);
}

}  // namespace db
