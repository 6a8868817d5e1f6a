#include "platform/db/cdx_journal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string_view>

#include "platform/db/cdx_page.h"
#include "platform/db/fs_kind.h"
#include "platform/db/read_map.h"

namespace db::cdx {

namespace journal_detail {

// (The side files of earlier versions, whose runs did not state their
// length, begin "ZUBOUNDO": not taken.)
constexpr char kMagic[8] = {'Z', 'U', 'B', 'O', 'U', 'N', 'D', '2'};
// magic, device, inode, index size, record count, the index's commit
// counter, the run's number, live (1) or empty (0), the run's entries,
// checksum.
constexpr size_t kHeaderBytes = 64;
constexpr size_t kSealedHeader = kHeaderBytes - 8;
// kind, number, payload length; the payload; the checksum.
constexpr size_t kEntryHead = 9;
constexpr size_t kChecksumBytes = 8;
constexpr char kPage = 'P';
constexpr char kRecord = 'R';
constexpr char kNoImage = 'N';
// A record image is at most 64 KB; anything longer is not an entry of ours.
constexpr uint32_t kMaxPayload = 65536 + 1;

// A checksum started from `seed` (a run's entries: the run's number): the
// journal seals a page image or more at every commit. Sixteen bytes go into
// each plain 128-bit multiply, folded, in two lanes (the vector form the
// compiler made of a 64-bit multiply with a shift, eight bytes a step, cost
// four times as long: a tenth of a commit that changes keys).
uint64_t Checksum(std::string_view bytes, uint64_t seed = 0) {
  const auto mum = [](uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  };
  constexpr uint64_t kOdd = 0xE7037ED1A0B428DBull;
  constexpr uint64_t kEnd = 0x8EBC6AF09C88C6E3ull;
  uint64_t lanes[2] = {seed ^ 0x243F6A8885A308D3ull, seed ^ 0x13198A2E03707344ull};
  const char* p = bytes.data();
  const size_t n = bytes.size();
  // Each step adds to its lane: what the lane held is never lost.
  const auto step = [&](uint64_t* lane, size_t at) {
    uint64_t a, b;
    std::memcpy(&a, p + at, sizeof a);
    std::memcpy(&b, p + at + 8, sizeof b);
    *lane += mum(a ^ *lane, b ^ kOdd);
  };
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    step(&lanes[0], i);
    step(&lanes[1], i + 16);
  }
  for (; i + 16 <= n; i += 16) step(&lanes[0], i);
  // The last bytes (the length, mixed in with them, tells them from zeros).
  uint64_t a = 0, b = 0;
  const size_t rest = n - i;
  if (rest > 0) std::memcpy(&a, p + i, std::min<size_t>(rest, 8));
  if (rest > 8) std::memcpy(&b, p + i + 8, rest - 8);
  uint64_t h = mum(a ^ lanes[0], b ^ n ^ kEnd);
  h += mum(h ^ kEnd, lanes[1] ^ kOdd);
  // The last bits spread over the whole word.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

void PutAt(char* at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>(v >> (8 * i));
}

void Put(std::string* out, uint64_t v, int bytes) {
  char b[8];
  PutAt(b, v, bytes);
  out->append(b, static_cast<size_t>(bytes));
}

uint64_t Get(std::string_view in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
  return v;
}

void Seal(std::string* bytes, size_t from, uint64_t seed) {
  Put(bytes, Checksum(std::string_view(*bytes).substr(from), seed), kChecksumBytes);
}

void AddEntry(std::string* out, uint64_t seal, char kind, uint32_t number, std::string_view payload) {
  const size_t from = out->size();
  out->push_back(kind);
  Put(out, number, 4);
  Put(out, payload.size(), 4);
  out->append(payload);
  Seal(out, from, seal);
}

// A number of its own for every run of this process, from a start drawn at
// random.
uint64_t NextRun() {
  static const uint64_t base = [] {
    std::random_device rd;
    return (uint64_t{rd()} << 32) ^ rd();
  }();
  static std::atomic<uint64_t> count{0};
  return base ^ ((count.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull);
}

Status Errno(const std::string& what) { return Status::IOError(what + ": " + std::strerror(errno)); }

Status FileId(int fd, uint64_t* dev, uint64_t* ino, uint64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Errno("index stat");
  *dev = static_cast<uint64_t>(st.st_dev);
  *ino = static_cast<uint64_t>(st.st_ino);
  *size = static_cast<uint64_t>(st.st_size);
  return Status::OK();
}

Status WriteAll(int fd, uint64_t off, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(off + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Errno("undo journal write");
    done += static_cast<size_t>(r);
  }
  return Status::OK();
}

// Mappings of side files whose journal closed, kept for the next journal of
// the same file in this process: most writers open a table, commit a few
// times and close it, and making and dropping a mapping costs more than
// their commits. A kept mapping holds its file (by device and inode), so
// that a side file removed and made again is never written through the old
// one; the oldest goes past kKeptMaps.
struct KeptMap {
  uint64_t dev = 0;
  uint64_t ino = 0;
  char* map = nullptr;
  uint64_t length = 0;
};
constexpr size_t kKeptMaps = 16;

std::mutex& KeptMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<KeptMap>& Kept() {
  static std::deque<KeptMap> kept;
  return kept;
}

}  // namespace journal_detail

namespace jd = journal_detail;

Journal::Journal(int fd, int indexFd) : fd_(fd), indexFd_(indexFd) {
  // On a local file system the journal is written through a shared mapping:
  // what is copied there is in the page cache at once, as a write would put
  // it, and outlives the process the same way, without a system call at
  // every commit.
  if (!MappedReadsCoherentFor(fd_)) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return;
  mapped_ = static_cast<uint64_t>(st.st_size);
  sideDev_ = static_cast<uint64_t>(st.st_dev);
  sideIno_ = static_cast<uint64_t>(st.st_ino);
  {
    const std::lock_guard<std::mutex> hold(jd::KeptMutex());
    std::deque<jd::KeptMap>& kept = jd::Kept();
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [&](const jd::KeptMap& k) { return k.dev == sideDev_ && k.ino == sideIno_; });
    if (it != kept.end()) {
      map_ = it->map;
      mapLength_ = it->length;
      kept.erase(it);
      return;
    }
  }
  void* map = ::mmap(nullptr, kMapStep, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) return;
  map_ = static_cast<char*>(map);
  mapLength_ = kMapStep;
}

Journal::~Journal() {
  if (map_ != nullptr) {
    jd::KeptMap gone;
    {
      const std::lock_guard<std::mutex> hold(jd::KeptMutex());
      std::deque<jd::KeptMap>& kept = jd::Kept();
      kept.push_back({sideDev_, sideIno_, map_, mapLength_});
      if (kept.size() > jd::kKeptMaps) {
        gone = kept.front();
        kept.pop_front();
      }
    }
    if (gone.map != nullptr) ::munmap(gone.map, gone.length);
  }
  ::close(fd_);
}

bool Journal::MapUpTo(uint64_t end) {
  if (end <= mapLength_) return true;
  const uint64_t length = std::min<uint64_t>(kMapBytes, (end + kMapStep - 1) / kMapStep * kMapStep);
  void* map = ::mremap(map_, mapLength_, length, MREMAP_MAYMOVE);
  if (map == MAP_FAILED) return false;
  map_ = static_cast<char*>(map);
  mapLength_ = length;
  return true;
}

Status Journal::Store(uint64_t off, std::string_view bytes) {
  if (map_ != nullptr && off + bytes.size() <= kMapBytes) {
    if (off + bytes.size() > mapped_) {
      // The blocks are taken before the bytes are copied: a full disk is
      // an error here, never a fault in the copy. The file only grows.
      const uint64_t size = std::min<uint64_t>(kMapBytes, (off + bytes.size() + kGrowBytes - 1) / kGrowBytes * kGrowBytes);
      if (::fallocate(fd_, 0, 0, static_cast<off_t>(size)) == 0) mapped_ = size;
    }
    // A file cut short under the mapping (by another program) fails the
    // copy: it is grown again at the next store, and this one is written.
    if (off + bytes.size() <= mapped_ && MapUpTo(off + bytes.size())) {
      if (GuardedCopy(map_ + off, bytes.data(), bytes.size())) return Status::OK();
      mapped_ = 0;
    }
  }
  return jd::WriteAll(fd_, off, bytes);
}

std::string Journal::PathOf(const std::string& indexPath) { return indexPath + ".undo"; }

void Journal::Remove(const std::string& indexPath) { ::unlink(PathOf(indexPath).c_str()); }

void Journal::Clear(const std::string& indexPath) {
  const int fd = ::open(PathOf(indexPath).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Without its magic the header is nobody's.
  const char none[sizeof jd::kMagic] = {};
  (void)!::pwrite(fd, none, sizeof none, 0);
  ::close(fd);
}

Status Journal::Open(const std::string& indexPath, int indexFd, std::unique_ptr<Journal>* out) {
  out->reset();
  uint64_t dev = 0, ino = 0, size = 0;
  Status s = jd::FileId(indexFd, &dev, &ino, &size);
  if (!s.ok()) return s;
  const std::string path = PathOf(indexPath);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return jd::Errno(path);
  std::unique_ptr<Journal> j(new Journal(fd, indexFd));
  j->dev_ = dev;
  j->ino_ = ino;
  *out = std::move(j);
  return Status::OK();
}

Status Journal::WriteHeader(bool live) { return Store(0, HeaderBytes(live)); }

std::string Journal::HeaderBytes(bool live) const {
  std::string header(jd::kMagic, sizeof jd::kMagic);
  jd::Put(&header, dev_, 8);
  jd::Put(&header, ino_, 8);
  jd::Put(&header, startSize_, 8);
  jd::Put(&header, startRecords_, 4);
  jd::Put(&header, commits_, 4);
  jd::Put(&header, run_, 8);
  jd::Put(&header, live ? 1 : 0, 4);
  jd::Put(&header, entries_, 4);
  jd::Seal(&header, 0, 0);
  return header;
}

Status Journal::Start(uint32_t records, uint32_t commits, uint64_t size) {
  startSize_ = size;
  startRecords_ = records;
  commits_ = commits;
  // Runs of an index start under commit counters of their own: mixed in,
  // no two of its runs seal their entries alike, whoever made them.
  run_ = jd::NextRun() ^ (uint64_t{commits} * 0xFF51AFD7ED558CCDull);
  ForgetSaved();
  records_.clear();
  end_ = jd::kHeaderBytes;
  entries_ = 0;
  held_.clear();
  headerPending_ = true;
  running_ = true;
  return Status::OK();
}

Status Journal::WriteStart() {
  if (!running_ || !headerPending_) return Status::OK();
  // The header and the entries made before it, in one write.
  std::string all = HeaderBytes(true);
  all += held_;
  const Status s = Store(0, all);
  if (!s.ok()) return s;
  headerPending_ = false;
  held_.clear();
  end_ = all.size();
  return s;
}

Status Journal::SetCommits(uint32_t commits) {
  if (!running_ || commits == commits_) return Status::OK();
  commits_ = commits;
  if (headerPending_) return Status::OK();
  return WriteHeader(true);
}

Status Journal::End() {
  if (!running_) return Status::OK();
  running_ = false;
  ForgetSaved();
  records_.clear();
  // A run whose header never reached the file left nothing to mark empty.
  if (headerPending_) {
    headerPending_ = false;
    held_.clear();
    return Status::OK();
  }
  return WriteHeader(false);
}

Status Journal::Resume(const std::string& indexPath, int indexFd, uint32_t commits, Contents* contents,
                       std::unique_ptr<Journal>* out) {
  out->reset();
  *contents = Contents{};
  const std::string path = PathOf(indexPath);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Status::NotFound(path) : jd::Errno(path);
  std::unique_ptr<Journal> j(new Journal(fd, indexFd));
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t r = ::pread(fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return jd::Errno(path);
    if (r == 0) break;
    bytes.append(buf, static_cast<size_t>(r));
  }
  uint64_t dev = 0, ino = 0, size = 0;
  Status s = jd::FileId(indexFd, &dev, &ino, &size);
  if (!s.ok()) return s;
  const std::string_view all(bytes);
  const bool ours = all.size() >= jd::kHeaderBytes &&
                    all.substr(0, sizeof jd::kMagic) == std::string_view(jd::kMagic, sizeof jd::kMagic) &&
                    jd::Get(all, jd::kSealedHeader, 8) == jd::Checksum(all.substr(0, jd::kSealedHeader)) &&
                    jd::Get(all, 8, 8) == dev && jd::Get(all, 16, 8) == ino;
  if (!ours) return Status::NotFound(path + " is not the journal of this index");
  // A run that ended, or one of an earlier mark: the index has moved on.
  // One counter ahead is the run whose writer died between moving the
  // journal's counter and the index's (an earlier run is always behind).
  const uint64_t held = jd::Get(all, 36, 4);
  if (jd::Get(all, 48, 4) != 1 || (held != commits && held != uint64_t{commits} + 1))
    return Status::NotFound(path + " holds no run of the index as it is");
  j->dev_ = dev;
  j->ino_ = ino;
  j->startSize_ = contents->startSize = jd::Get(all, 24, 8);
  j->startRecords_ = contents->startRecords = static_cast<uint32_t>(jd::Get(all, 32, 4));
  j->commits_ = commits;
  j->run_ = jd::Get(all, 40, 8);
  // The run says how many entries it holds: each of them must be there,
  // whole and sealed, or the run is not what its writer wrote (a file cut
  // by a power cut, or by another program) and is not taken. Entries
  // further on are what a write its writer did not finish left, or an
  // earlier run: the pages they cover were never written.
  const auto entries = static_cast<uint32_t>(jd::Get(all, 52, 4));
  const Status cut = Status::Corrupt(path + " holds less than its run");
  size_t at = jd::kHeaderBytes;
  for (uint32_t e = 0; e < entries; ++e) {
    if (at + jd::kEntryHead + jd::kChecksumBytes > all.size()) return cut;
    const char kind = all[at];
    const auto number = static_cast<uint32_t>(jd::Get(all, at + 1, 4));
    const auto length = static_cast<uint32_t>(jd::Get(all, at + 5, 4));
    if (length > jd::kMaxPayload || at + jd::kEntryHead + length + jd::kChecksumBytes > all.size()) return cut;
    const std::string_view payload = all.substr(at + jd::kEntryHead, length);
    if (jd::Get(all, at + jd::kEntryHead + length, 8) !=
        jd::Checksum(all.substr(at, jd::kEntryHead + length), j->run_))
      return cut;
    if (kind == jd::kPage && length == kPageSize) {
      contents->pages.try_emplace(number, payload.begin(), payload.end());
      j->NoteSaved(number);
    } else if (kind == jd::kRecord) {
      contents->records.try_emplace(number, std::string(payload));
      j->records_.insert(number);
    } else if (kind == jd::kNoImage) {
      contents->records.try_emplace(number, std::nullopt);
      j->records_.insert(number);
    } else {
      return cut;
    }
    at += jd::kEntryHead + length + jd::kChecksumBytes;
  }
  j->entries_ = entries;
  j->end_ = at;
  j->running_ = true;
  *out = std::move(j);
  return Status::OK();
}

Status Journal::Append(const std::string& bytes, uint32_t entries) {
  if (headerPending_) {
    // Written with the header, before anything the run covers is written.
    held_ += bytes;
    entries_ += entries;
    return Status::OK();
  }
  Status s = Store(end_, bytes);
  if (!s.ok()) return s;
  end_ += bytes.size();
  // The header counts the entries once they are there.
  entries_ += entries;
  return WriteHeader(true);
}

Status Journal::SavePages(uint64_t off, size_t n, const std::function<bool(uint32_t, uint8_t*)>& mapped) {
  std::vector<uint32_t> pages;
  for (uint64_t page = off / kPageSize * kPageSize; page < off + n && page < startSize_; page += kPageSize) {
    if (!Saved(static_cast<uint32_t>(page))) pages.push_back(static_cast<uint32_t>(page));
  }
  return pages.empty() ? Status::OK() : SavePages(pages, mapped);
}

Status Journal::SavePages(const std::vector<uint32_t>& pages, const std::function<bool(uint32_t, uint8_t*)>& mapped) {
  // Written in pieces of at most kPiece bytes: one write for the pages of a
  // usual batch, and a buffer the allocator takes back and gives out again
  // (a bigger one is mapped afresh, a page fault per page, every time).
  constexpr size_t kPiece = 64 * 1024;
  constexpr size_t kEntry = jd::kEntryHead + kPageSize + jd::kChecksumBytes;
  std::string entries;
  entries.reserve(std::min(kPiece, pages.size() * kEntry));
  std::vector<uint32_t> saved;
  const auto append = [&] {
    const Status s = Append(entries, static_cast<uint32_t>(saved.size()));
    if (s.ok()) {
      for (const uint32_t page : saved) NoteSaved(page);
    }
    entries.clear();
    saved.clear();
    return s;
  };
  for (const uint32_t at : pages) {
    if (at >= startSize_ || Saved(at)) continue;
    if (entries.size() + kEntry > kPiece) {
      const Status s = append();
      if (!s.ok()) return s;
    }
    // The entry's head, then the page copied straight into its place, then
    // its seal.
    const size_t from = entries.size();
    entries.resize(from + kEntry);
    char* entry = entries.data() + from;
    entry[0] = jd::kPage;
    jd::PutAt(entry + 1, at, 4);
    jd::PutAt(entry + 5, kPageSize, 4);
    char* image = entry + jd::kEntryHead;
    if (!mapped || !mapped(at, reinterpret_cast<uint8_t*>(image))) {
      // A page the file holds only in part is saved with zeros after its end.
      std::fill(image, image + kPageSize, '\0');
      for (size_t done = 0; done < kPageSize;) {
        const ssize_t r = ::pread(indexFd_, image + done, kPageSize - done, static_cast<off_t>(at + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return jd::Errno("index read");
        if (r == 0) break;
        done += static_cast<size_t>(r);
      }
    }
    const size_t sealed = jd::kEntryHead + kPageSize;
    jd::PutAt(entry + sealed, jd::Checksum(std::string_view(entry, sealed), run_), jd::kChecksumBytes);
    saved.push_back(at);
  }
  return entries.empty() ? Status::OK() : append();
}

bool Journal::Saved(uint32_t page) const {
  const size_t bit = page / kPageSize;
  return bit / 64 < savedBits_.size() && (savedBits_[bit / 64] >> (bit % 64) & 1) != 0;
}

void Journal::NoteSaved(uint32_t page) {
  const size_t bit = page / kPageSize;
  if (bit / 64 >= savedBits_.size()) savedBits_.resize(bit / 64 + 1);
  savedBits_[bit / 64] |= uint64_t{1} << (bit % 64);
  savedList_.push_back(page);
}

void Journal::ForgetSaved() {
  for (const uint32_t page : savedList_) {
    const size_t bit = page / kPageSize;
    savedBits_[bit / 64] &= ~(uint64_t{1} << (bit % 64));
  }
  savedList_.clear();
}

Status Journal::NoteRecord(uint32_t recno, const std::string* oldImage) {
  if (recno > startRecords_ || records_.contains(recno)) return Status::OK();
  std::string entry;
  if (oldImage != nullptr) {
    jd::AddEntry(&entry, run_, jd::kRecord, recno, *oldImage);
  } else {
    jd::AddEntry(&entry, run_, jd::kNoImage, recno, {});
  }
  const Status s = Append(entry, 1);
  if (s.ok()) records_.insert(recno);
  return s;
}

}  // namespace db::cdx
