// DbServer: movement, seek, scopes, filter and relations.
//
// A position in an order is the entry (key, recno) the cursor landed on
// (at_), not the key of the record's bytes: the two disagree when another
// program changed the record without the index, and stepping from the bytes
// would then repeat records or jump over them. The index navigation is
// stateless, so the next entry is found from that entry even when the
// current record was deleted or changed meanwhile. Every step must move
// strictly past the entry it starts from; one that does not says the tag is
// damaged and ends the walk.
// Every walk reads the files under the structure read lock. What it keeps
// for the steps that follow (a run of records, entries read ahead and their
// records) is used without the lock while the index files' header states, one
// read per step, are those it was read under: every commit moves them after
// its writes. The states are always read before what they label, so a
// commit that lands in between only makes the label old.
#include <algorithm>
#include <string>

#include "platform/db/cdx_file.h"
#include "platform/db/dbf_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbserver_internal.h"
#include "platform/db/file_lock.h"
#include "platform/db/image_source.h"

namespace db {

namespace move_detail {

bool HasPrefix(const std::string& key, const std::string& prefix) {
  return key.compare(0, prefix.size(), prefix) == 0;
}

// Whether b lies strictly after a in the index's physical order.
bool PhysicallyAfter(const CdxFile::Entry& a, const CdxFile::Entry& b) {
  const int c = a.key.compare(b.key);
  return c < 0 || (c == 0 && a.recno < b.recno);
}

// The structure read lock of a walk. A table open exclusively has nobody to
// share its structure with (appends take no lock either): it is walked
// without one, and without looking for changes made by others.
class WalkLock {
 public:
  WalkLock(int fd, bool shared) {
    if (shared) lock_.emplace(fd);
  }

 private:
  std::optional<StructureReadLock> lock_;
};

}  // namespace move_detail


void DbServer::NeedLock() {
  if (lazyWalk_ && shared_ && !walkLock_) TakeWalkLock(&walkLock_);
}

bool DbServer::StaleRefused(const Order& o) {
  if (!staleUnmended_) return false;
  ahead_ = ReadAhead{};
  Fail(db::Status::StaleIndex("index of " + path_ + " (tag " + o.name() +
                              ") left half updated by a writer that stopped: it is repaired by the next "
                              "workstation that may write to the table"));
  return true;
}

bool DbServer::ReadNow() {
  nowRead_ = false;
  if (!shared_ || !keepBetweenSteps_ || indexes_.empty() || !indexes_[0]->structural) return false;
  now_.resize(indexes_.size());
  for (size_t i = 0; i < indexes_.size(); ++i) {
    if (!indexes_[i]->cdx->ReadState(&now_[i]).ok()) return false;
  }
  nowRead_ = true;
  return true;
}

bool DbServer::Kept(const std::vector<CdxFile::State>& kept) const {
  return !shared_ || (nowRead_ && !kept.empty() && kept == now_);
}

std::vector<CdxFile::State> DbServer::Label() {
  if (!shared_) return {};
  if (!nowRead_ && !ReadNow()) return {};
  return now_;
}

void DbServer::SetImage(uint32_t recno, std::string_view image) {
  image_.assign(image);
  recno_ = recno;
  eof_ = false;
  dirty_ = false;
  std::fill(cache_.begin(), cache_.end(), std::nullopt);
}

bool DbServer::LoadEntry(uint32_t recno) {
  if (!ahead_.records.empty() && Kept(ahead_.states)) {
    const auto it = ahead_.records.find(recno);
    if (it != ahead_.records.end()) {
      SetImage(recno, std::string_view(ahead_.images).substr(it->second, dbf_->record_length()));
      return true;
    }
  }
  return LoadRecord(recno);
}

// Records whose numbers lie this close are read in one read, the ones in
// between with them: cheaper than a read each.
constexpr uint32_t kPreloadGapBytes = 4096;

void DbServer::PreloadAhead(size_t from) {
  ahead_.records.clear();
  ahead_.images.clear();
  const size_t to = std::min(ahead_.run.size(), from + ahead_.window);
  ahead_.loaded = {from, to};
  ahead_.window = std::min<size_t>(ahead_.window * 2, 64);
  if (shared_ && !Kept(ahead_.states)) return;  // nothing to label them with
  NeedLock();
  std::vector<uint32_t> recnos;
  for (size_t i = from; i < to; ++i) recnos.push_back(ahead_.run[i].recno);
  std::sort(recnos.begin(), recnos.end());
  recnos.erase(std::unique(recnos.begin(), recnos.end()), recnos.end());
  const size_t length = dbf_->record_length();
  // From a mapping of the table each record is copied alone.
  if (dbf_->CopyMappedRecords(recnos, &ahead_.images)) {
    for (size_t k = 0; k < recnos.size(); ++k) ahead_.records[recnos[k]] = k * length;
    return;
  }
  ahead_.images.clear();
  const uint32_t gap = std::max<uint32_t>(1, static_cast<uint32_t>(kPreloadGapBytes / length));
  std::string span;
  for (size_t i = 0; i < recnos.size();) {
    size_t j = i + 1;
    while (j < recnos.size() && recnos[j] - recnos[j - 1] <= gap) ++j;
    const uint32_t first = recnos[i];
    // A damaged entry past the last record is left to LoadRecord to report.
    if (first == 0 || !dbf_->ReadRecords(first, recnos[j - 1] - first + 1, &span).ok()) break;
    for (size_t k = i; k < j; ++k) {
      ahead_.records[recnos[k]] = ahead_.images.size();
      ahead_.images.append(span, (recnos[k] - first) * length, length);
    }
    i = j;
  }
}

bool DbServer::LoadRecord(uint32_t recno) {
  NeedLock();
  const db::Status s = dbf_->ReadRecord(recno, &image_);
  if (!s.ok()) {
    SetEof();
    return Fail(s);
  }
  recno_ = recno;
  eof_ = false;
  dirty_ = false;
  std::fill(cache_.begin(), cache_.end(), std::nullopt);
  return true;
}

void DbServer::SetEof() {
  NeedLock();
  eof_ = true;
  recno_ = 0;
  lastRec_ = dbf_ ? dbf_->RecordCount() : 0;  // RecNo() at EOF is LastRec() + 1
  image_.clear();
  dirty_ = false;
  std::fill(cache_.begin(), cache_.end(), std::nullopt);
}

bool DbServer::Visible() const {
  return !DbfFile::IsDeleted(image_) && (!filter_ || filter_->Accepts(*this));
}

void DbServer::AfterMove(NotifyKind kind) {
  Notify(kind);
  SyncChildren();
}

// Pending changes are written before the cursor leaves a record, and a lock
// the automatic rule took goes with it.
bool DbServer::BeginMove() {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (!FlushPending() || !ApplyDeferred()) return false;
  dropped_ = db::Status::OK();
  ReleaseAutoLock();
  MendStaleIndex();
  nowRead_ = false;
  // A walk that meets a damaged index leaves its reason here.
  status_ = db::Status::OK();
  return true;
}

Order* DbServer::Current() {
  return order_ > 0 && order_ <= OrderCount() ? &orders_[order_ - 1] : nullptr;
}

const Order* DbServer::Current() const {
  return order_ > 0 && order_ <= OrderCount() ? &orders_[order_ - 1] : nullptr;
}

// ---- walks ----

// Record order: from record `from` in one direction to the first visible
// record. False (cursor at EOF) when none.
bool DbServer::NaturalWalk(int64_t from, bool forward) {
  at_.reset();
  // Records never go away while the table is shared (zap and pack need it
  // exclusively): the count is read again only past the last one known.
  // Open exclusively the count is the file's own, read without a call.
  int64_t count = shared_ && from >= 1 && from <= static_cast<int64_t>(lastRec_) ? lastRec_ : LastRec();
  for (int64_t n = from; n >= 1; n += forward ? 1 : -1) {
    if (n > count) {
      if (!forward || n > (count = LastRec())) break;
    }
    if (LoadInRun(static_cast<uint32_t>(n), forward) && Visible()) return true;
  }
  SetEof();
  return false;
}

bool DbServer::LoadInRun(uint32_t recno, bool forward) {
  const size_t length = dbf_->record_length();
  if (recno < runFirst_ || recno - runFirst_ >= runCount_ || !Kept(runStates_)) {
    runCount_ = 0;
    NeedLock();
    // Shared, a run needs index states to be checked against.
    runStates_ = Label();
    if (shared_ && runStates_.empty()) return LoadRecord(recno);
    constexpr size_t kRunBytes = 64 * 1024;
    const uint32_t k = static_cast<uint32_t>(std::max<size_t>(1, kRunBytes / length));
    const uint32_t count = dbf_->RecordCount();
    if (recno == 0 || recno > count) return LoadRecord(recno);
    const uint32_t first = forward ? recno : (recno > k ? recno - k + 1 : 1);
    const uint32_t n = std::min(k, count - first + 1);
    if (!dbf_->ReadRecords(first, n, &run_).ok()) return LoadRecord(recno);
    runFirst_ = first;
    runCount_ = n;
  }
  SetImage(recno, std::string_view(run_).substr((recno - runFirst_) * length, length));
  return true;
}

// The first (logically) entry of the controlling order's range.
std::optional<DbServer::CdxFileEntry> DbServer::RangeEdge(const Order& o, bool first) {
  NeedLock();
  if (StaleRefused(o)) return std::nullopt;
  std::optional<CdxFileEntry> e;
  // Logically first of an ascending tag = physically first, and the other
  // way round for a descending one.
  const bool physicalFirst = first != o.descending();
  const ScopeBound& bound = o.scope(physicalFirst ? kTop : kBottom);
  db::Status s;
  if (physicalFirst) {
    s = bound.bytes ? o.file()->LowerBound(o.tag(), *bound.bytes, &e) : o.file()->First(o.tag(), &e);
  } else {
    s = bound.bytes ? o.file()->PrefixUpperBound(o.tag(), *bound.bytes, &e)
                    : o.file()->Last(o.tag(), &e);
  }
  if (!s.ok()) {
    IndexFail(o, s);
    return std::nullopt;
  }
  return e;
}

std::optional<DbServer::CdxFileEntry> DbServer::Step(const Order& o, const CdxFileEntry& from, bool forward) {
  NeedLock();
  if (StaleRefused(o)) return std::nullopt;
  std::optional<CdxFileEntry> e;
  const bool physicalNext = forward != o.descending();
  const db::Status s = physicalNext ? o.file()->Next(o.tag(), from, &e)
                                    : o.file()->Prev(o.tag(), from, &e);
  if (!s.ok()) {
    IndexFail(o, s);
    return std::nullopt;
  }
  // The index answers strictly past `from` or reports damage; checked here
  // too, since a step that does not move would be repeated for ever.
  if (e && !(physicalNext ? move_detail::PhysicallyAfter(from, *e) : move_detail::PhysicallyAfter(*e, from))) {
    Damaged(o, "a step in the index did not move");
    return std::nullopt;
  }
  return e;
}

DbServer::CdxFileEntry DbServer::Position(const Order& o) const {
  if (at_ && !eof_ && at_->file == o.file() && at_->tag == o.tag() && at_->entry.recno == recno_) {
    return at_->entry;
  }
  return CdxFileEntry{o.KeyOf(*this), recno_};
}

bool DbServer::IndexFail(const Order& o, const db::Status& s) {
  if (!s.IsCorrupt()) return Fail(s);
  ahead_ = ReadAhead{};
  // Under the walk's lock: a tree torn while a dead writer's mark is on the
  // index is the state its journal mends, not damage to tell every writer.
  if (DeadWriterMark()) {
    return Fail(db::Status::StaleIndex("index of " + path_ + " (tag " + o.name() +
                                       ") left half updated by a writer that stopped: " + s.message()));
  }
  NoteDamage(o);
  return Fail(db::Status::Corrupt("damaged index: tag " + o.name() + " of " + path_ +
                                  " (rebuild the index): " + s.message()));
}

bool DbServer::Damaged(const Order& o, const std::string& what) {
  return IndexFail(o, db::Status::Corrupt(what));
}

void DbServer::KeepPosition(const std::string& before) {
  const Order* o = Current();
  if (!o || !at_ || eof_ || at_->file != o->file() || at_->tag != o->tag() || at_->entry.recno != recno_) return;
  const ImageSource was(*dbf_, before, recno_);
  const ImageSource now(*dbf_, pending_, recno_);
  std::string key = o->KeyOf(now);
  // The record's entry moved with its key: the cursor stands on the new one.
  if (key != o->KeyOf(was)) at_->entry.key = std::move(key);
}

bool DbServer::IndexDamaged() const {
  if (indexDamaged_) return true;
  return std::any_of(orders_.begin(), orders_.end(),
                     [](const Order& o) { return o.file()->TagDamaged(o.tag()); });
}

// The cheap part of an index check, done at every open: each tag's first and
// last entries can be reached (header, root and the edges of the tree).
// Deeper damage is found by the walks that meet it.
db::Status DbServer::CheckIndexesAtOpen() {
  if (indexDamaged_) return status_;
  StructureReadLock guard(dbf_->fd());
  // A dead writer's mark: the index is stale (its journal mends it), and
  // what its half-written pages look like is no damage.
  if (DeadWriterMark()) return db::Status::OK();
  std::string names;
  db::Status first;
  for (const Order& o : orders_) {
    std::optional<CdxFileEntry> e;
    db::Status s = o.file()->First(o.tag(), &e);
    if (s.ok()) s = o.file()->Last(o.tag(), &e);
    if (s.IsCorrupt() || o.file()->TagDamaged(o.tag())) {
      NoteDamage(o);
      names += (names.empty() ? "" : ", ") + o.name();
      if (first.ok()) first = s;
    }
  }
  if (names.empty()) return db::Status::OK();
  return db::Status::Corrupt("damaged index of " + path_ + ": tag " + names + " (rebuild the index): " +
                             first.message());
}

// From entry `e` (included) in one logical direction to the first visible
// record inside the scope. An entry before the range jumps to the range's
// edge; one past it ends the walk at EOF. Once a hidden record (deleted or
// filtered out) has been passed, steps (either way) fetch runs of entries in
// one index walk (filters often hide long stretches), and the run is kept for
// the steps that follow (see ReadAhead). `fromAhead`: e was handed out by
// NextAhead, so the run read ahead goes on right after it.
bool DbServer::OrderWalk(const Order& o, std::optional<CdxFileEntry> e, bool forward,
                         bool fromAhead, uint32_t leaving) {
  const bool physicalForward = forward != o.descending();
  bool jumped = false;
  bool ahead = fromAhead;
  while (e) {
    const bool before = o.descending() ? o.AfterBottom(e->key) : o.BeforeTop(e->key);
    const bool after = o.descending() ? o.BeforeTop(e->key) : o.AfterBottom(e->key);
    if (before || after) {
      // e goes back to the run: the run goes on right after ahead_.at.
      if (ahead) --ahead_.next;
      ahead = false;
    }
    if (forward ? after : before) break;
    if (forward ? before : after) {
      if (jumped) break;
      jumped = true;
      e = RangeEdge(o, forward);
      continue;
    }
    // The record being left is never landed on again, whatever its entry.
    if (e->recno != leaving && LoadEntry(e->recno) && Visible()) {
      if (ahead) ahead_.at = *e;
      at_ = Standing{o.file(), o.tag(), *e};
      return true;
    }
    const CdxFileEntry passed = *e;
    if (ahead || StartAhead(o, passed, physicalForward)) {
      ahead = true;
      ahead_.at = passed;
      e = NextAhead(o);
    } else {
      e = Step(o, *e, forward);
    }
    // A damaged index must not send the walk round in circles.
    if (e && !(physicalForward ? move_detail::PhysicallyAfter(passed, *e)
                               : move_detail::PhysicallyAfter(*e, passed))) {
      Damaged(o, "index order broken");
      break;
    }
  }
  SetEof();
  return false;
}

// Whether the entries read ahead belong to this order and this direction,
// follow the current record, and are still what the index holds. Under the
// structure lock.
bool DbServer::AheadValid(const Order& o, bool physicalForward) {
  if (ahead_.file != o.file() || ahead_.tag != o.tag() || ahead_.physicalForward != physicalForward || eof_ ||
      !(ahead_.at == Position(o))) {
    return false;
  }
  // Open exclusively only this object changes the index, and every change it
  // makes drops the entries read ahead; shared, nothing changed while the
  // states hold.
  if (Kept(ahead_.states)) return true;
  // Something changed: the entries hold while their tag did not change, the
  // records read with them no longer.
  NeedLock();
  uint32_t counter = 0;
  if (o.file()->TagCounter(o.tag(), &counter).ok() && counter == ahead_.counter) {
    ahead_.records.clear();
    ahead_.images.clear();
    ahead_.loaded = {ahead_.next, ahead_.next};
    ahead_.window = 8;
    ahead_.states = Label();
    return true;
  }
  ahead_ = ReadAhead{};
  return false;
}

// Starts reading ahead from entry `at` (the next entry handed out is the one
// after it in the physical direction given). Under the structure lock.
bool DbServer::StartAhead(const Order& o, const CdxFileEntry& at, bool physicalForward) {
  ahead_ = ReadAhead{};
  NeedLock();
  // The states first: they label the entries and records read after them.
  std::vector<CdxFile::State> states = Label();
  uint32_t counter = 0;
  const db::Status s = o.file()->TagCounter(o.tag(), &counter);
  if (!s.ok()) return Fail(s);
  ahead_.states = std::move(states);
  ahead_.file = o.file();
  ahead_.tag = o.tag();
  ahead_.physicalForward = physicalForward;
  ahead_.counter = counter;
  ahead_.at = at;
  return true;
}

// The entry after ahead_.at (in the run's direction), from the run or from
// a fresh run read from the index. Under the structure lock, with the run known to be valid.
std::optional<DbServer::CdxFileEntry> DbServer::NextAhead(const Order& o) {
  constexpr size_t kRun = 64;
  if (ahead_.next == ahead_.run.size()) {
    NeedLock();
    if (StaleRefused(o)) return std::nullopt;
    ahead_.next = 0;
    ahead_.loaded = {0, 0};
    ahead_.records.clear();
    const db::Status s = ahead_.physicalForward ? o.file()->Scan(o.tag(), ahead_.at, kRun, &ahead_.run)
                                                : o.file()->ScanBack(o.tag(), ahead_.at, kRun, &ahead_.run);
    if (!s.ok()) {
      ahead_ = ReadAhead{};
      IndexFail(o, s);
      return std::nullopt;
    }
  }
  if (ahead_.next == ahead_.run.size()) return std::nullopt;
  // The records of the entries come a window at a time, the window growing
  // while the walk goes on: a single step reads few.
  if (ahead_.next >= ahead_.loaded.second) PreloadAhead(ahead_.next);
  return ahead_.run[ahead_.next++];
}

bool DbServer::GoEdge(bool top) {
  if (!BeginMove()) return false;
  bof_ = false;
  {
    std::optional<StructureReadLock> guard;
    if (shared_) TakeWalkLock(&guard);
    SyncIndexes();
    if (const Order* o = Current()) {
      OrderWalk(*o, RangeEdge(*o, top), top);
    } else {
      NaturalWalk(top ? 1 : static_cast<int64_t>(LastRec()), top);
    }
  }
  if (eof_) bof_ = true;
  AfterMove(top ? NotifyKind::kGoTop : NotifyKind::kGoBottom);
  return !eof_;
}

bool DbServer::GoTop() { return GoEdge(true); }

bool DbServer::GoBottom() { return GoEdge(false); }

bool DbServer::GoTo(uint32_t recno) {
  if (!BeginMove()) return false;
  bof_ = false;
  at_.reset();
  {
    move_detail::WalkLock guard(dbf_->fd(), shared_);
    if (recno == 0 || recno > LastRec() || !LoadRecord(recno)) SetEof();
  }
  AfterMove(NotifyKind::kRecordMoved);
  return !eof_;
}

// One step; false when the step fell off an end.
// aheadValid: AheadValid() has just said yes under the lock held now.
bool DbServer::SkipOne(bool forward, bool aheadValid) {
  if (eof_) {
    if (forward) return false;
    // Back from the phantom record: the last visible one.
    if (const Order* o = Current()) return OrderWalk(*o, RangeEdge(*o, false), false);
    return NaturalWalk(LastRec(), false);
  }
  const uint32_t from = recno_;
  bool moved;
  if (const Order* o = Current()) {
    // The next entry comes from the entries read ahead, fetched a run at a
    // time, whichever way the walk goes through the tree.
    const CdxFileEntry at = Position(*o);
    const bool physicalForward = forward != o->descending();
    std::optional<CdxFileEntry> e;
    const bool ahead = aheadValid || AheadValid(*o, physicalForward) || StartAhead(*o, at, physicalForward);
    if (ahead) {
      e = NextAhead(*o);
      if (e && !(physicalForward ? move_detail::PhysicallyAfter(at, *e) : move_detail::PhysicallyAfter(*e, at))) {
        Damaged(*o, "a step in the index did not move");
        e.reset();
      }
    } else {
      e = Step(*o, at, forward);
    }
    moved = OrderWalk(*o, std::move(e), forward, ahead, from);
  } else {
    moved = NaturalWalk(static_cast<int64_t>(from) + (forward ? 1 : -1), forward);
  }
  if (!moved && !forward) {
    // Skipping back past the first record stays on the first one, with BOF;
    // a damaged index leaves the cursor at EOF and BOF, so any walk ends.
    if (status_.IsCorrupt()) {
      SetEof();
    } else if (const Order* o = Current()) {
      OrderWalk(*o, RangeEdge(*o, true), true);
    } else {
      NaturalWalk(1, true);
    }
    bof_ = true;
  }
  return moved;
}

bool DbServer::Skip(long n) {
  if (!BeginMove()) return false;
  bof_ = false;
  {
    // The lock is taken by the first read of the files; a step served from
    // what is kept takes none.
    lazyWalk_ = true;
    ReadNow();
    // A step on entries read ahead needs no look at the tag directory: the
    // tag's own change counter, which AheadValid checks, moves with every
    // change of its entries, its replacement and its removal included.
    const Order* o = Current();
    const bool aheadValid = n != 0 && o && AheadValid(*o, (n > 0) != o->descending());
    // Record order reads no index; a step on entries read ahead needs no look
    // at the directory either.
    if (!aheadValid && o && shared_) {
      NeedLock();
      SyncIndexes();
    }
    if (n == 0) {
      if (!eof_ && !LoadRecord(recno_)) SetEof();
    }
    for (long i = 0; i < std::abs(n); ++i) {
      if (!SkipOne(n > 0, i == 0 && aheadValid)) break;
    }
    if (eof_ && n < 0) bof_ = true;
    lazyWalk_ = false;
    walkLock_.reset();
  }
  AfterMove(NotifyKind::kRecordMoved);
  return !eof_ && !bof_;
}

bool DbServer::Seek(const Value& v, bool soft, bool last) {
  if (!BeginMove()) return false;
  bof_ = false;
  found_ = false;
  const Order* o = Current();
  if (!o) {
    SetEof();
    AfterMove(NotifyKind::kRecordMoved);
    return Fail(db::Status::NotSupported("seek without a controlling order"));
  }
  {
    std::optional<StructureReadLock> guard;
    if (shared_) TakeWalkLock(&guard);
    SyncIndexes();
    o = Current();
    const std::string bytes = o->SeekBytes(v);
    // The logical first and last entries that could begin with the value.
    auto lower = [&] {
      std::optional<CdxFileEntry> e;
      if (StaleRefused(*o)) return e;
      const db::Status s = o->file()->LowerBound(o->tag(), bytes, &e);
      if (!s.ok()) IndexFail(*o, s);
      return e;
    };
    auto upper = [&] {
      std::optional<CdxFileEntry> e;
      if (StaleRefused(*o)) return e;
      const db::Status s = o->file()->PrefixUpperBound(o->tag(), bytes, &e);
      if (!s.ok()) IndexFail(*o, s);
      return e;
    };
    auto matches = [&] { return !eof_ && move_detail::HasPrefix(o->KeyOf(*this), bytes); };
    if (last) {
      OrderWalk(*o, o->descending() ? lower() : upper(), false);
      found_ = matches();
    }
    if (!found_) {
      OrderWalk(*o, o->descending() ? upper() : lower(), true);
      found_ = matches();
      if (!found_ && !soft) SetEof();
    }
  }
  AfterMove(NotifyKind::kRecordMoved);
  return found_;
}

// ---- orders, scopes, filter ----

bool DbServer::SetOrder(int n) {
  if (n < 0 || n > OrderCount()) {
    return Fail(db::Status::NotFound("no order " + std::to_string(n)));
  }
  if (n > 0 && orders_[n - 1].file()->TagDamaged(orders_[n - 1].tag())) {
    return Damaged(orders_[n - 1], "found damaged before");
  }
  if (n != order_) at_.reset();
  order_ = n;
  return Ok();
}

bool DbServer::SetOrder(std::string_view tag) {
  if (tag.empty()) return SetOrder(0);
  const int n = OrderNumber(tag);
  if (n == 0) return Fail(db::Status::NotFound("no tag " + std::string(tag)));
  return SetOrder(n);
}

bool DbServer::OrderScope(ScopeSide side, const Value& v) {
  Order* o = Current();
  if (!o) return Fail(db::Status::NotSupported("scope without a controlling order"));
  o->SetScope(side, v);
  return Ok();
}

Value DbServer::OrderInfo(ScopeSide side) const {
  const Order* o = Current();
  return o ? o->scope(side).value : Value{};
}

void DbServer::ClearScope() {
  if (Order* o = Current()) {
    o->SetScope(kTop, Value{});
    o->SetScope(kBottom, Value{});
  }
}

bool DbServer::SetFilter(std::string_view text, const Bindings* bindings) {
  if (text.empty()) {
    ClearFilter();
    return Ok();
  }
  std::string error;
  std::optional<Expr> expr = Expr::Compile(text, this, bindings, &error);
  if (!expr) return Fail(db::Status::InvalidArgument("filter " + std::string(text) + ": " + error));
  if (expr->ResultType() != 'L') {
    return Fail(db::Status::InvalidArgument("filter " + std::string(text) + " is not logical"));
  }
  filter_ = std::make_shared<RecordFilter>(
      [e = std::move(*expr)](const DbServer& t) { return e.EvalLogical(t); }, std::string(text));
  return Ok();
}

void DbServer::SetFilter(RecordFilter::Predicate predicate, std::string text) {
  filter_ = std::make_shared<RecordFilter>(std::move(predicate), std::move(text));
}

void DbServer::ClearFilter() { filter_.reset(); }

const std::string& DbServer::Filter() const {
  static const std::string kNone;
  return filter_ ? filter_->Text() : kNone;
}

// ---- relations ----

bool DbServer::SetRelation(DbServer* child, std::string_view expr, bool selective) {
  if (!child || child == this) return Fail(db::Status::InvalidArgument("no child table"));
  std::string error;
  std::optional<Expr> e = Expr::Compile(expr, this, nullptr, &error);
  if (!e) return Fail(db::Status::InvalidArgument("relation " + std::string(expr) + ": " + error));
  relations_.push_back(std::make_unique<Relation>(Relation{child, std::move(*e), selective}));
  child->parents_.push_back(this);
  Notify(NotifyKind::kRelationChanged);
  SyncChildren();
  return Ok();
}

void DbServer::ClearRelations() {
  for (const auto& r : relations_) std::erase(r->child->parents_, this);
  const bool had = !relations_.empty();
  relations_.clear();
  if (had) Notify(NotifyKind::kRelationChanged);
}

void DbServer::SyncChildren() {
  for (const auto& r : relations_) {
    DbServer& child = *r->child;
    if (!child.IsOpen()) continue;
    const Value v = r->expr.Eval(*this);
    // A parent whose windows are not following keeps its children quiet too.
    const bool quiet = notifier_.Suspended();
    if (quiet) child.SuspendNotification();
    if (r->selective) {
      child.OrderScope(kTop, v);
      child.OrderScope(kBottom, v);
      child.GoTop();
    } else {
      child.Seek(v);
    }
    if (quiet) child.ResetNotification();
  }
}

}  // namespace db
