// DbServer: the "being updated" mark around index changes, and the batch
// that keeps index pages in memory under an exclusive open or a file lock.
//
// A single commit sets the mark of every index file, writes the record and
// its keys, and clears the mark, all under the structure lock: nobody can
// see the mark while its writer lives. A batch sets the mark once and holds
// the update lock while it keeps pages in memory; a mark found with the
// update lock held elsewhere is a writer at work (its index changes wait),
// one found without is a writer that died (the index is stale).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/dbf_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbserver_internal.h"
#include "platform/db/file_lock.h"
#include "platform/db/image_source.h"

namespace db {

namespace update_detail {

// Pages a batch holds per index file before it writes them (at a commit's
// end, so that the file always holds whole commits): 4 MB.
constexpr size_t kMaxHeldPages = 8192;
// Keys a batch holds back before they go into the tags.
constexpr size_t kMaxDeferred = 64 * 1024;

}  // namespace update_detail

bool DbServer::IndexStale() const {
  for (const auto& file : indexes_) {
    if (file->stale) return true;
  }
  return false;
}

// Called after SyncIndexes, under the structure lock. An index that a
// writer left half updated, or that someone found damaged, is repaired here,
// before the write, while the structure lock keeps every other object
// waiting (their next step reads the repaired tags). Nobody has to close the
// table or open it exclusively. A writer that died left its journal: its
// page writes are undone and only the records it was committing re-keyed.
// Without a journal (a copy of the table's files, a mark a rebuild left), or
// with a tag found damaged, every tag is rebuilt in place from the records.
bool DbServer::IndexesWritable() {
  bool repair = false;
  bool damaged = false;
  for (const auto& file : indexes_) {
    if (file->busy) return Fail(db::Status::Locked("index " + file->path + " being updated by another"));
    repair = repair || file->stale;
    damaged = damaged || file->damaged;
  }
  const auto noted = [this] {
    return std::any_of(orders_.begin(), orders_.end(), [](const Order& o) { return o.file()->TagDamaged(o.tag()); });
  };
  if (!repair && !damaged && !noted()) return true;
  runCount_ = 0;
  // A tree found torn while a dead writer's mark is on its file is what
  // that writer left half written: its journal puts the pages back (which
  // moves the counters the damage was noted under). Damage left after that,
  // or told through the header, needs the rebuild.
  if (repair && !damaged && RollBackIndexes() && !noted()) return true;
  return RebuildIndexes();
}

// Undoes what a dead writer left in every stale index file and puts the
// keys of the records it was committing as the records now say; false
// (nothing said in Status) when a file has no journal or a tree turns out
// damaged: then the caller rebuilds.
bool DbServer::RollBackIndexes() {
  const uint32_t count = dbf_->RecordCount();
  const auto rekey = [&](CdxFile& cdx) {
    CdxFile::Intent intent;
    if (!cdx.RollBack(&intent).ok()) return false;
    for (uint32_t n = intent.records + 1; n <= count; ++n) intent.changed.try_emplace(n);
    // The keys the index held go out of each tag and those the records hold
    // now go in, each tag's in one pass in key order: a leaf is visited and
    // re-encoded once for all the records that fall into it.
    std::vector<std::vector<CdxFile::Entry>> gone(orders_.size()), come(orders_.size());
    std::string image;
    for (const auto& [recno, old] : intent.changed) {
      if (recno > count) continue;
      if (!dbf_->ReadRecord(recno, &image).ok()) return false;
      const ImageSource before(*dbf_, old ? *old : image, recno);
      const ImageSource now(*dbf_, image, recno);
      const bool keyed = !NeverCommitted(image);
      for (size_t i = 0; i < orders_.size(); ++i) {
        const Order& o = orders_[i];
        if (o.file() != &cdx) continue;
        if (old && o.Includes(before)) gone[i].push_back({o.KeyOf(before), recno});
        if (keyed && o.Includes(now)) come[i].push_back({o.KeyOf(now), recno});
      }
    }
    for (size_t i = 0; i < orders_.size(); ++i) {
      const Order& o = orders_[i];
      if (o.file() != &cdx) continue;
      if (!cdx.EraseMany(o.tag(), std::move(gone[i])).ok() || !cdx.InsertMany(o.tag(), come[i]).ok())
        return false;
      // A journal that does not hold what its writer wrote (cut or damaged
      // by a power cut or a disk error) may leave a tree torn: the tag's
      // bounds and the keys just put in must be reached, else the rebuild
      // does the repair.
      std::optional<CdxFile::Entry> edge;
      if (!cdx.First(o.tag(), &edge).ok() || !cdx.Last(o.tag(), &edge).ok()) return false;
      for (const CdxFile::Entry& e : come[i]) {
        bool found = false;
        if (!cdx.Find(o.tag(), e, &found).ok() || !found) return false;
      }
    }
    return true;
  };
  for (const auto& file : indexes_) {
    if (!file->stale) continue;
    // The pages put back and re-keyed are written once each, at the end.
    file->cdx->BeginBatch();
    const bool done = rekey(*file->cdx);
    if (!file->cdx->EndBatch().ok() || !done) return false;
    if (!file->cdx->SetCommitCounter(file->commits + 1, true).ok()) return false;
    ++file->commits;
    file->cdx->DropJournal();
    file->stale = false;
  }
  // The entry the cursor stands on keeps its place: the walk goes on from
  // the key the tag held for its record.
  ahead_ = ReadAhead{};
  return true;
}

bool DbServer::MendIndex() {
  if (!dbf_) return Fail(db::Status::NotFound("table not open"));
  if (!FlushPending() || !FinishBatch()) return false;
  if (readOnly_) {
    // Through an object that may write, when the files can be written.
    DbServer mender;
    if (mender.Open(path_)) mender.MendIndex();
  } else {
    StructureLock guard(dbf_->fd());
    if (!guard.ok()) return Fail(guard.status());
    if (!SyncIndexes()) return false;
    bool damaged = false;
    for (const auto& file : indexes_) damaged = damaged || file->damaged;
    if (IndexStale() && !damaged) RollBackIndexes();
  }
  StructureReadLock guard(dbf_->fd());
  if (!SyncIndexes()) return false;
  if (IndexStale()) return Fail(db::Status::StaleIndex("index of " + path_ + " left half updated: to be rebuilt"));
  return Ok();
}

bool DbServer::DeadWriterMark() const {
  bool marked = false;
  for (const auto& file : indexes_) {
    CdxFile::State state;
    marked = marked || (file->cdx->ReadState(&state).ok() && state.marked && !file->marked);
  }
  // A mark whose writer holds the update lock is a batch at work.
  return marked && !IsUpdateLockedElsewhere(dbf_->fd());
}

void DbServer::MendStaleIndex() {
  if (opening_ || batch_ || indexes_.empty() || !DeadWriterMark()) return;
  if (readOnly_) {
    // A single commit keeps its mark only while it holds the structure
    // lock: one still there once the lock is had is a dead writer's.
    std::optional<StructureReadLock> guard;
    if (shared_) guard.emplace(dbf_->fd());
    MendDeadWriters(&guard);
    return;
  }
  StructureLock guard(dbf_->fd());
  if (!guard.ok() || !SyncIndexes()) return;
  if (IndexStale()) IndexesWritable();
}

DbServer::Mend DbServer::MendThroughAnother() {
  DbServer mender;
  if (!mender.Open(path_)) return Mend::kCannot;
  StructureLock guard(mender.dbf_->fd());
  if (!guard.ok() || !mender.SyncIndexes()) return Mend::kCannot;
  // Mended meanwhile by another reader or by the next writer (whose lock
  // this waited for), or held by a writer at work: nothing left to mend.
  if (!mender.IndexStale()) return Mend::kNothingLeft;
  if (mender.IndexesWritable()) return Mend::kMended;
  return mender.Status().IsLocked() ? Mend::kNothingLeft : Mend::kCannot;
}

bool DbServer::MendDeadWriters(std::optional<StructureReadLock>* lock) {
  // Rounds that found the index as the one before found it: each mend, by
  // whoever, moves its commit counter, so a mark that stays where it was
  // round after round is not one a mend here can clear.
  constexpr int kMaxIdleRounds = 64;
  std::vector<CdxFile::State> last;
  bool failed = false;
  for (int idle = 0; DeadWriterMark();) {
    // Read under the lock: the states of the mark found now.
    std::vector<CdxFile::State> states(indexes_.size());
    for (size_t i = 0; i < indexes_.size(); ++i) indexes_[i]->cdx->ReadState(&states[i]);
    idle = states == last ? idle + 1 : 0;
    // A mark this process could not mend stays unmended until the index
    // changes: the attempt is not made again at every step.
    if (failed || idle >= kMaxIdleRounds || states == unmendable_) {
      unmendable_ = std::move(states);
      return false;
    }
    last = std::move(states);
    lock->reset();
    failed = MendThroughAnother() == Mend::kCannot;
    if (shared_) lock->emplace(dbf_->fd());
  }
  unmendable_.clear();
  return true;
}

void DbServer::TakeWalkLock(std::optional<StructureReadLock>* lock) {
  lock->emplace(dbf_->fd());
  // A writer that died (or failed) while this step waited for the lock
  // left its half-written pages: they are put back before any is read,
  // through an object of its own, so that the walk's orders and positions
  // here stay as they are. More may die while a mend waits for its lock:
  // each mark found is mended in turn (a mark found mended already by
  // another counts as mended). Only a mark this process cannot mend (no
  // right to write the files, a failed write) leaves the walk refused.
  staleUnmended_ = !(opening_ || batch_ || indexes_.empty()) && !MendDeadWriters(lock);
}

void DbServer::NoteDamage(const Order& o) {
  o.file()->MarkDamaged(o.tag());
  // Told to every writer through the index header (best effort: a table open
  // read-only keeps it to itself). Written under the structure lock of the
  // walk that found it, so it never lands in the middle of a repair.
  if (!readOnly_) o.file()->SetDamageMark(true);
}

bool DbServer::BeginIndexUpdate(uint32_t recno, const std::string* oldImage, bool* noted) {
  if (noted != nullptr) *noted = false;
  if (batch_) return true;
  const bool batch = !shared_ || fileLocked_;
  if (batch && shared_) {
    const db::Status s = TryUpdateLock(dbf_->fd());
    if (!s.ok()) return Fail(s);
    updateLock_ = true;
  }
  // No smaller than the count on disk: every record the commits change up
  // to it is noted in the journal, those past it re-keyed by a repair.
  const uint32_t records = dbf_->RecordCountBound();
  for (const auto& file : indexes_) {
    // The journal first: every page written under the mark is in it.
    db::Status s = file->cdx->StartJournal(records);
    // The record goes with the journal's header, in one write.
    if (s.ok() && recno != 0) s = file->cdx->JournalRecord(recno, oldImage);
    if (s.ok()) s = file->cdx->JournalStarted();
    if (s.ok()) s = file->cdx->SetUpdateMark(true);
    // A file marked already (the mark goes first in the write) is left
    // marked: it is repaired before anything else.
    if (!s.ok()) {
      Fail(s);
      return AbandonIndexUpdate();
    }
    file->marked = true;
    if (batch) file->cdx->BeginBatch();
  }
  batch_ = batch;
  if (noted != nullptr) *noted = recno != 0;
  return true;
}

// Ends the update of one commit: outside a batch the mark is cleared; inside
// one the held pages are written when they grow too many (the mark stays),
// and everything is written and the mark cleared when `finish`.
bool DbServer::EndIndexUpdate(bool finish) {
  if (deferredCount_ > (batch_ && !finish ? update_detail::kMaxDeferred : 0) && !ApplyDeferred())
    return AbandonIndexUpdate();
  if (batch_ && !finish) {
    bool flush = false;
    for (const auto& file : indexes_) flush = flush || file->cdx->HeldPages() > update_detail::kMaxHeldPages;
    if (!flush) return true;
    std::optional<StructureLock> guard;
    if (shared_) guard.emplace(dbf_->fd());
    for (const auto& file : indexes_) {
      db::Status s = file->cdx->EndBatch();
      // Pages of the index changed: readers drop what they keep.
      if (s.ok()) s = file->cdx->SetCommitCounter(++file->commits);
      if (!s.ok()) {
        Fail(s);
        return AbandonIndexUpdate();
      }
      file->cdx->BeginBatch();
    }
    return true;
  }
  db::Status failed;
  for (const auto& file : indexes_) {
    if (!file->marked) continue;
    db::Status s = file->cdx->EndBatch();
    // The commit counter moves in the write that clears the mark: readers
    // that keep records or entries see the commit at their next step.
    if (s.ok()) s = file->cdx->SetCommitCounter(file->commits + 1, true);
    if (!s.ok()) {
      // The file keeps its mark (see AbandonIndexUpdate).
      file->cdx->DropBatch();
      file->marked = false;
      if (failed.ok()) failed = s;
      continue;
    }
    ++file->commits;
    file->marked = false;
    file->cdx->DropJournal();
  }
  if (!failed.ok()) {
    Fail(failed);
    return AbandonIndexUpdate();
  }
  if (updateLock_) UnlockUpdate(dbf_->fd());
  updateLock_ = false;
  batch_ = false;
  return true;
}

bool DbServer::AbandonIndexUpdate() {
  for (const auto& file : indexes_) {
    file->cdx->DropBatch();
    file->marked = false;
  }
  deferred_.clear();
  deferredCount_ = 0;
  if (updateLock_) UnlockUpdate(dbf_->fd());
  updateLock_ = false;
  batch_ = false;
  return false;
}

// Moves the commit counter of every index file after a commit that changed
// no key (one that did moves it as its mark is cleared). Under the structure
// lock, or in a batch; a table open exclusively has no reader to tell.
bool DbServer::CountCommit() {
  if (!shared_) return true;
  for (const auto& file : indexes_) {
    const db::Status s = file->cdx->SetCommitCounter(file->commits + 1);
    if (!s.ok()) return Fail(s);
    ++file->commits;
  }
  return true;
}

// Writes what a batch holds, under the structure lock (others walk the
// index meanwhile).
bool DbServer::FinishBatch() {
  if (!batch_) return true;
  std::optional<StructureLock> guard;
  if (shared_) guard.emplace(dbf_->fd());
  return EndIndexUpdate(true);
}

}  // namespace db
