#include "platform/db/cdx_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/cdx_journal.h"

namespace db::cdx {

Status PageIo::ReadFile(uint64_t off, void* buf, size_t n) const {
  size_t done = 0;
  while (done < n) {
    const ssize_t r =
        ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::IOError(std::string("index read: ") + std::strerror(errno));
    }
    if (r == 0) return Status::Corrupt("index page past the end of the file");
    done += static_cast<size_t>(r);
  }
  return Status::OK();
}

Status PageIo::WriteFile(uint64_t off, const void* buf, size_t n, bool journaled) const {
  // Only a write past the size known makes the file grow.
  if (off + n > batchSize_) batchSizeKnown_ = false;
  if (journal_ != nullptr && !journaled) {
    Status s =
        journal_->SavePages(off, n, [this](uint32_t page, uint8_t* image) { return MappedRead(page, image, kPageSize); });
    if (s.ok()) s = journal_->WriteStart();
    if (!s.ok()) return s;
  }
  // Long runs go out in pieces: the page cache takes a write's length as the
  // size of the blocks it keeps the file in, and every later write of one
  // page into such a block costs time in proportion to the block (on a big
  // index written whole by a rebuild, three times a small block's).
  constexpr size_t kWritePiece = 16 * 1024;
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, std::min(n - done, kWritePiece),
                               static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::IOError(std::string("index write: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(r);
  }
  return Status::OK();
}

Status PageIo::FileSize(uint64_t* size) const {
  if (batch_ && batchSizeKnown_) {
    *size = batchSize_;
    return Status::OK();
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0)
    return Status::IOError(std::string("index stat: ") + std::strerror(errno));
  *size = static_cast<uint64_t>(st.st_size);
  batchSize_ = *size;
  batchSizeKnown_ = batch_;
  return Status::OK();
}

Status PageIo::Size(uint64_t* size) const {
  Status s = FileSize(size);
  *size = std::max(*size, heldEnd_);
  return s;
}

bool PageIo::MappedRead(uint64_t off, void* buf, size_t n) const {
  if (!map_.enabled()) return false;
  if (off + n > mapKnown_) {
    uint64_t size = 0;
    if (!FileSize(&size).ok() || off + n > size) return false;
    mapKnown_ = size;
  }
  return map_.Read(off, buf, n, mapKnown_);
}

Status PageIo::Read(uint64_t off, void* buf, size_t n) const {
  if (held_.empty()) return MappedRead(off, buf, n) ? Status::OK() : ReadFile(off, buf, n);
  auto* out = static_cast<uint8_t*>(buf);
  while (n > 0) {
    const uint64_t page = off / kPageSize * kPageSize;
    const size_t in = static_cast<size_t>(off - page);
    const size_t len = std::min(n, static_cast<size_t>(kPageSize) - in);
    const auto it = held_.find(page);
    if (it != held_.end()) {
      std::memcpy(out, it->second.data() + in, len);
    } else if (!MappedRead(off, out, len)) {
      Status s = ReadFile(off, out, len);
      if (!s.ok()) return s;
    }
    out += len;
    off += len;
    n -= len;
  }
  return Status::OK();
}

Status PageIo::Write(uint64_t off, const void* buf, size_t n) {
  if (!batch_) return WriteFile(off, buf, n);
  const auto* in = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    const uint64_t page = off / kPageSize * kPageSize;
    const size_t at = static_cast<size_t>(off - page);
    const size_t len = std::min(n, static_cast<size_t>(kPageSize) - at);
    auto it = held_.find(page);
    if (it == held_.end()) {
      it = Hold(page);
      Page& p = it->second;
      // A partly written page keeps the rest of what the file holds.
      if (len < kPageSize && !MappedRead(page, p.data(), kPageSize)) {
        p.fill(0);
        uint64_t fileSize = 0;
        Status s = FileSize(&fileSize);
        if (s.ok() && page < fileSize) {
          s = ReadFile(page, p.data(),
                       static_cast<size_t>(std::min<uint64_t>(kPageSize, fileSize - page)));
        }
        if (!s.ok()) {
          Release(it);
          return s;
        }
      }
    }
    std::memcpy(it->second.data() + at, in, len);
    heldEnd_ = std::max(heldEnd_, page + kPageSize);
    in += len;
    off += len;
    n -= len;
  }
  return Status::OK();
}

PageIo::HeldMap::iterator PageIo::Hold(uint64_t page) {
  if (spare_.empty()) return held_.try_emplace(page).first;
  // A node an earlier flush gave back: no allocation for each page of each
  // commit.
  HeldMap::node_type node = std::move(spare_.back());
  spare_.pop_back();
  node.key() = page;
  return held_.insert(std::move(node)).position;
}

void PageIo::Release(HeldMap::iterator it) {
  if (spare_.size() < kSpareNodes) {
    spare_.push_back(held_.extract(it));
  } else {
    held_.erase(it);
  }
}

Status PageIo::WriteThrough(uint64_t off, const void* buf, size_t n) {
  const auto* in = static_cast<const uint8_t*>(buf);
  for (size_t done = 0; done < n;) {
    const uint64_t page = (off + done) / kPageSize * kPageSize;
    const size_t at = static_cast<size_t>(off + done - page);
    const size_t len = std::min(n - done, static_cast<size_t>(kPageSize) - at);
    if (const auto it = held_.find(page); it != held_.end()) std::memcpy(it->second.data() + at, in + done, len);
    done += len;
  }
  return WriteFile(off, buf, n);
}

Status PageIo::Allocate(size_t n, uint32_t* off) {
  uint64_t size = 0;
  Status s = Size(&size);
  if (!s.ok()) return s;
  const uint64_t start = (size + kPageSize - 1) / kPageSize * kPageSize;
  if (start + n > 0xFFFFFE00u) return Status::NotSupported("index file would exceed 4 GB");
  const std::vector<uint8_t> zeros(n, 0);
  s = Write(start, zeros.data(), n);
  if (!s.ok()) return s;
  *off = static_cast<uint32_t>(start);
  return Status::OK();
}

Status PageIo::AllocatePage(uint32_t* off) {
  uint8_t head[4];
  Status s = Read(kHeaderFreeChainOffset, head, sizeof head);
  if (!s.ok()) return s;
  const uint32_t page = ReadLe32(head);
  if (page != 0) {
    uint64_t size = 0;
    uint8_t link[8] = {};
    const bool usable = page % kPageSize == 0 && page >= kHeaderSize && Size(&size).ok() &&
                        page + uint64_t{kPageSize} <= size && Read(page, link, sizeof link).ok() &&
                        std::memcmp(link, kFreePageMark, sizeof kFreePageMark) == 0;
    // A chain that does not lead to an unused page is dropped: its pages
    // wait for the next rebuild.
    const uint8_t none[4] = {};
    s = Write(kHeaderFreeChainOffset, usable ? link + 4 : none, 4);
    if (!s.ok()) return s;
    if (usable) {
      // Zeroed, the page no longer looks unused: a chain that loops back
      // to it ends here.
      const std::vector<uint8_t> zeros(kPageSize, 0);
      s = Write(page, zeros.data(), zeros.size());
      if (s.ok()) *off = page;
      return s;
    }
  }
  return Allocate(kPageSize, off);
}

Status PageIo::FreePage(uint32_t off) {
  if (off % kPageSize != 0 || off < kHeaderSize) return Status::OK();
  uint8_t link[8];
  std::memcpy(link, kFreePageMark, sizeof kFreePageMark);
  Status s = Read(kHeaderFreeChainOffset, link + 4, 4);
  if (s.ok()) s = Write(off, link, sizeof link);
  uint8_t head[4];
  WriteLe32(head, off);
  if (s.ok()) s = Write(kHeaderFreeChainOffset, head, sizeof head);
  return s;
}

Status PageIo::SetFreePages(const std::vector<uint32_t>& pages) {
  uint8_t link[8];
  std::memcpy(link, kFreePageMark, sizeof kFreePageMark);
  // Linked in the order given, the last first: the head is written last.
  for (size_t i = pages.size(); i-- > 0;) {
    WriteLe32(link + 4, i + 1 < pages.size() ? pages[i + 1] : 0);
    Status s = Write(pages[i], link, sizeof link);
    if (!s.ok()) return s;
  }
  uint8_t head[4];
  WriteLe32(head, pages.empty() ? 0 : pages[0]);
  return Write(kHeaderFreeChainOffset, head, sizeof head);
}

Status PageIo::Truncate(uint64_t size) {
  Status s = Flush();
  if (!s.ok()) return s;
  map_.Reset();
  mapKnown_ = 0;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return Status::IOError(std::string("index truncate: ") + std::strerror(errno));
  }
  return Status::OK();
}

void PageIo::SetRewrittenFields(std::vector<uint32_t> offsets) {
  std::sort(offsets.begin(), offsets.end());
  rewritten_ = std::move(offsets);
}

bool PageIo::OnlyRewrittenChanged(uint64_t off, const uint8_t* held) const {
  constexpr size_t kField = 4;
  auto field = std::lower_bound(rewritten_.begin(), rewritten_.end(), off);
  if (field == rewritten_.end() || *field + kField > off + kPageSize) return false;
  Page file;
  if (!MappedRead(off, file.data(), kPageSize)) return false;
  size_t from = 0;
  for (; field != rewritten_.end() && *field + kField <= off + kPageSize; ++field) {
    const size_t at = static_cast<size_t>(*field - off);
    if (at < from) continue;
    if (std::memcmp(held + from, file.data() + from, at - from) != 0) return false;
    from = at + kField;
  }
  return std::memcmp(held + from, file.data() + from, kPageSize - from) == 0;
}

Status PageIo::Flush() {
  batch_ = false;
  Status s;
  // The journal gets what the file holds of every page about to change, in
  // as few writes as it can, before the first of them is written.
  if (journal_ != nullptr && !held_.empty()) {
    std::vector<uint32_t> pages;
    pages.reserve(held_.size());
    for (const auto& [off, page] : held_) {
      // A tag header whose change counter alone moved (every commit moves
      // it) costs the journal nothing.
      if (!OnlyRewrittenChanged(off, page.data())) pages.push_back(static_cast<uint32_t>(off));
    }
    s = journal_->SavePages(pages, [this](uint32_t off, uint8_t* image) { return MappedRead(off, image, kPageSize); });
    if (s.ok()) s = journal_->WriteStart();
  }
  // Runs of adjacent pages go out in one write each.
  std::vector<uint8_t> run;
  uint64_t runStart = 0;
  for (const auto& [off, page] : held_) {
    if (!run.empty() && runStart + run.size() != off) {
      if (s.ok()) s = WriteFile(runStart, run.data(), run.size(), true);
      run.clear();
    }
    if (run.empty()) runStart = off;
    run.insert(run.end(), page.begin(), page.end());
  }
  if (!run.empty() && s.ok()) s = WriteFile(runStart, run.data(), run.size(), true);
  Drop();
  return s;
}

void PageIo::Drop() {
  batch_ = false;
  while (!held_.empty()) Release(held_.begin());
  heldEnd_ = 0;
}

}  // namespace db::cdx
