// CdxFile: the undo journal of a run of changes, and putting back the pages
// of a writer that died under the "being updated" mark.
#include <unistd.h>

#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_io.h"
#include "platform/db/cdx_journal.h"
#include "platform/db/cdx_page.h"

namespace db {

Status CdxFile::StartJournal(uint32_t records) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  io_->SetJournal(nullptr);
  State state;
  Status s = ReadState(&state);
  uint64_t size = 0;
  if (s.ok()) s = io_->Size(&size);
  // The side file is opened once and used run after run.
  if (s.ok() && !journal_) s = cdx::Journal::Open(path_, fd_, &journal_);
  if (s.ok()) s = journal_->Start(records, state.commits, size);
  // The file header's page changes first (the mark): saved with the
  // journal's header.
  // (Nothing is held in memory at a run's start: what is read is the file's.)
  if (s.ok()) {
    s = journal_->SavePages(0, cdx::kPageSize,
                            [this](uint32_t off, uint8_t* image) { return io_->Read(off, image, cdx::kPageSize).ok(); });
  }
  if (s.ok()) {
    io_->SetJournal(journal_.get());
    return s;
  }
  journal_.reset();
  // A folder where no file can be made: the changes go on without a
  // journal (a repair then rebuilds every tag), unless an old journal stays
  // there that a repair would take for this one.
  cdx::Journal::Remove(path_);
  return ::access(cdx::Journal::PathOf(path_).c_str(), F_OK) == 0 ? s : Status::OK();
}

Status CdxFile::JournalStarted() { return journal_ && journal_->Running() ? journal_->WriteStart() : Status::OK(); }

Status CdxFile::JournalRecord(uint32_t recno, const std::string* oldImage) {
  return journal_ && journal_->Running() ? journal_->NoteRecord(recno, oldImage) : Status::OK();
}

void CdxFile::DropJournal() {
  if (readOnly_) return;
  io_->SetJournal(nullptr);
  if (journal_ && journal_->Running()) {
    if (journal_->End().ok()) return;
    journal_.reset();
  }
  // A run another writer left (this object has none going).
  cdx::Journal::Clear(path_);
}

Status CdxFile::RollBack(Intent* out) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  State state;
  Status s = ReadState(&state);
  if (!s.ok()) return s;
  cdx::Journal::Contents contents;
  std::unique_ptr<cdx::Journal> journal;
  s = cdx::Journal::Resume(path_, fd_, state.commits, &contents, &journal);
  if (!s.ok()) return s;
  std::vector<uint32_t> counters(tags_.size());
  for (size_t t = 0; t < tags_.size(); ++t) counters[t] = CounterOf(t);
  io_->SetJournal(nullptr);
  journal_ = std::move(journal);
  io_->SetJournal(journal_.get());
  for (const auto& [off, image] : contents.pages) {
    // Of the file header only the head of the chain of unused pages goes
    // back: the marks and counters there are the mender's to write.
    s = off == 0 ? io_->Write(cdx::kHeaderFreeChainOffset, image.data() + cdx::kHeaderFreeChainOffset, 4)
                 : io_->Write(off, image.data(), image.size());
    if (!s.ok()) return s;
  }
  // Pages added at the end since the mark belong to no tree now.
  uint64_t size = 0;
  s = io_->Size(&size);
  if (!s.ok()) return s;
  for (uint64_t page = (contents.startSize + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize;
       page + cdx::kPageSize <= size; page += cdx::kPageSize) {
    s = io_->FreePage(static_cast<uint32_t>(page));
    if (!s.ok()) return s;
  }
  // Every tag's counter is written anew (the journal holds no image of a
  // tag header whose counter alone changed), past any a reader has seen.
  for (size_t t = 0; t < tags_.size(); ++t) {
    uint8_t buf[4];
    cdx::WriteBe32(buf, counters[t] + 1);
    s = io_->Write(headerOffsets_[t] + cdx::kHeaderCounterOffset, buf, sizeof buf);
    if (!s.ok()) return s;
  }
  out->records = contents.startRecords;
  out->changed = std::move(contents.records);
  return Status::OK();
}

}  // namespace db
