/*
 * Keeps a set of sorted indexes, called tags, in one file, with a directory tree at offset 0 that
 * maps tag names to the offsets of their headers. ReadDirectory turns that directory into parallel
 * lists of tag data, header offsets and node caches. Searches and changes then build a short-lived
 * cdx::Tree over the shared page layer, and a corrupt result is noted against the tag. BuildTags
 * lays out whole trees in memory before writing them, and RemoveTag takes a name out of the
 * directory. Both move the change counters on and then read the directory again, so tag numbers
 * may shift after either call.
 */
#include "platform/db/cdx_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>

#include "platform/db/cdx_journal.h"
#include "platform/db/cdx_page.h"
#include "platform/db/cdx_tree.h"
#include "platform/db/side_by_side.h"

namespace db {

namespace cdx_file_detail {

// The tag directory is laid out like a tag whose keys are the tag names and
// whose record numbers are the offsets of the tag headers.
constexpr int kMaxTagName = 10;
// The directory differs from an ordinary tag by the structure bit, and it always uses the
// character key format.
constexpr uint8_t kDirectoryOptions = cdx::kOptStructure | cdx::kOptCompound | cdx::kOptCompact;
constexpr uint8_t kTagOptions = cdx::kOptCompound | cdx::kOptCompact;

// Handles ASCII only and ignores the locale, so a name compares the same on every machine; other
// bytes pass through unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The limit of ten characters equals the key length Create gives the directory, so a valid name
// fits there uncut. Spaces are refused because they pad directory keys and are stripped when names
// are read back.
bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMaxTagName)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The key type decides how short keys are filled up: spaces for 'C', with trailing fill
// compressed, and zero bytes for the others. A tree must be read with the format it was written
// with, or its keys decode with the wrong fill.
cdx::KeyFormat FormatOf(int keyLen, char keyType) {
  cdx::KeyFormat f;
  f.keyLen = keyLen;
  f.fill = keyType == 'C' ? ' ' : '\0';
  f.compressTrail = keyType == 'C';
  return f;
}

Status ReadHeaderAt(const cdx::PageIo& io, uint32_t off, cdx::Header* h) {
  uint8_t buf[cdx::kHeaderSize];
  Status s = io.Read(off, buf, sizeof buf);
  if (!s.ok()) return s;
  return cdx::DecodeHeader(buf, h);
}

// Encoding comes before any write, so expressions that do not fit leave the header in the file as
// it was.
Status WriteHeaderAt(cdx::PageIo* io, uint32_t off, const cdx::Header& h) {
  uint8_t buf[cdx::kHeaderSize];
  if (!cdx::EncodeHeader(h, buf)) return Status::InvalidArgument("index expressions too long");
  return io->Write(off, buf, sizeof buf);
}

// Bumps the change counter of the file header (the directory's header).
Status BumpFileCounter(cdx::PageIo* io) {
  // The counter is stored big-endian and is unsigned, so after 0xFFFFFFFF it goes on at 0. Readers
  // should test whether it differs, not whether it is greater.
  uint8_t buf[4];
  Status s = io->Read(cdx::kHeaderCounterOffset, buf, sizeof buf);
  if (!s.ok()) return s;
  cdx::WriteBe32(buf, cdx::ReadBe32(buf) + 1);
  return io->Write(cdx::kHeaderCounterOffset, buf, sizeof buf);
}

}  // namespace cdx_file_detail

namespace cdxf = cdx_file_detail;

// Takes over the descriptor: the destructor closes it, and the page layer works on the same one.
CdxFile::CdxFile(int fd, std::string path, bool readOnly)
    : fd_(fd),
      path_(std::move(path)),
      readOnly_(readOnly),
      io_(std::make_unique<cdx::PageIo>(fd)) {}

CdxFile::~CdxFile() {
  // The flush must come before the close, since the page layer writes through this descriptor.
  io_->Flush();  // a batch the caller forgot to end still reaches the file
  if (fd_ >= 0) ::close(fd_);
}

void CdxFile::BeginBatch() {
  if (!readOnly_) io_->BeginBatch();
}

Status CdxFile::EndBatch() { return io_->Flush(); }

void CdxFile::DropBatch() {
  // The caches may hold nodes decoded from pages of the dropped batch, which never reached the
  // file. Marking them invalid keeps later searches from using them.
  io_->Drop();
  for (const auto& cache : caches_) {
    if (cache) cache->valid = false;
  }
}

Status CdxFile::Open(const std::string& path, bool readOnly, std::unique_ptr<CdxFile>* out) {
  // Cleared first, so the caller holds no object after a failure.
  out->reset();
  const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    const std::string msg = path + ": " + std::strerror(errno);
    return errno == ENOENT ? Status::NotFound(msg) : Status::IOError(msg);
  }
  // From here the object owns the descriptor, and an early return closes it through the
  // destructor.
  std::unique_ptr<CdxFile> f(new CdxFile(fd, path, readOnly));
  Status s = f->ReadDirectory();
  if (!s.ok()) return s;
  *out = std::move(f);
  return Status::OK();
}

Status CdxFile::Create(const std::string& path, std::unique_ptr<CdxFile>* out) {
  out->reset();
  // O_EXCL makes the call fail when the file exists, so an index already there is not overwritten.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const std::string msg = path + ": " + std::strerror(errno);
    return errno == EEXIST ? Status::AlreadyExists(msg) : Status::IOError(msg);
  }
  std::unique_ptr<CdxFile> f(new CdxFile(fd, path, false));
  cdx::Header h;
  // The empty root leaf follows the header directly, which matches the layout of the buffer below:
  // header first, then one page.
  h.root = cdx::kHeaderSize;
  h.keyLen = cdxf::kMaxTagName;
  h.options = cdxf::kDirectoryOptions;
  uint8_t buf[cdx::kHeaderSize + cdx::kPageSize];
  cdx::EncodeHeader(h, buf);
  cdx::Node root;
  root.attr = cdx::kAttrRoot | cdx::kAttrLeaf;
  cdx::EncodeNode(root, cdxf::FormatOf(cdxf::kMaxTagName, 'C'), buf + cdx::kHeaderSize);
  // Header and root go out in one write. The new file has no tags, so the empty lists of the fresh
  // object already describe it and the directory need not be read.
  Status s = f->io_->Write(0, buf, sizeof buf);
  if (!s.ok()) {
    ::unlink(path.c_str());
    return s;
  }
  *out = std::move(f);
  return Status::OK();
}

// Everything is gathered in local variables and moved into the object only after the last check,
// so a failed read leaves the earlier tag list in use. Key types and damage notes that still apply
// are carried over; the node caches start empty.
Status CdxFile::ReadDirectory() {
  cdx::Header dir;
  Status s = cdxf::ReadHeaderAt(*io_, 0, &dir);
  if (!s.ok()) return s;
  std::vector<cdx::Item> items;
  // A test that holds for every entry, with no limit on the count, collects the whole directory.
  s = cdx::Tree(io_.get(), 0, cdxf::FormatOf(dir.keyLen, 'C'))
          .Collect([](const cdx::Item&) { return true; }, SIZE_MAX, &items);
  if (!s.ok()) return s;
  // Tag order is the order of creation, which is the order of the headers in
  // the file: the directory itself is sorted by name.
  std::sort(items.begin(), items.end(),
            [](const cdx::Item& a, const cdx::Item& b) { return a.recno < b.recno; });
  // The key type is not taken from the tag header, so it is remembered by name. A tag set to 'N'
  // stays 'N' after a reload, while a name seen for the first time counts as 'C' until SetKeyType
  // or BuildTags says otherwise.
  std::map<std::string, char> knownTypes;
  for (const TagInfo& t : tags_) knownTypes[t.name] = t.keyType;
  std::vector<TagInfo> tags;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> counters;
  for (const cdx::Item& it : items) {
    // A tag header starts on a page boundary and lies behind the directory's own header. A record
    // number that breaks this cannot be a header offset.
    if (it.recno % cdx::kPageSize != 0 || it.recno < cdx::kHeaderSize) {
      return Status::Corrupt("index tag header pointer out of range");
    }
    // The items are sorted by offset, so two tags with one header stand next to each other and
    // comparing with the last offset is enough.
    if (!offsets.empty() && offsets.back() == it.recno)
      return Status::Corrupt("index tags share a header");
    cdx::Header h;
    s = cdxf::ReadHeaderAt(*io_, it.recno, &h);
    if (!s.ok()) return s;
    TagInfo t;
    // Strips the padding, spaces or zero bytes. For "NAME" padded to ten, the last other character
    // is at index 3, so four characters are kept. An all-blank key gives npos, and npos + 1 is 0,
    // hence an empty name. The explicit length 2 is needed to get the zero byte into the set.
    t.name = it.key.substr(0, it.key.find_last_not_of(std::string(" \0", 2)) + 1);
    t.keyExpr = h.keyExpr;
    t.forExpr = h.forExpr;
    t.descending = h.descending;
    t.keyLen = h.keyLen;
    const auto known = knownTypes.find(t.name);
    t.keyType = known != knownTypes.end() ? known->second : 'C';
    tags.push_back(std::move(t));
    offsets.push_back(it.recno);
    counters.push_back(h.counter);
  }
  // A damage mark stays while its tag's change counter is the one it was
  // found under: a rebuild moves it, also when its tree lands on the same
  // pages.
  std::map<uint32_t, uint32_t> damaged;
  // Notes are kept by header offset and not by tag number, because numbers shift when a tag is
  // removed. A note whose offset no longer belongs to a tag is dropped here.
  for (size_t i = 0; i < offsets.size(); ++i) {
    const auto it = damaged_.find(offsets[i]);
    if (it != damaged_.end() && it->second == counters[i]) damaged.insert(*it);
  }
  damaged_ = std::move(damaged);
  tags_ = std::move(tags);
  headerOffsets_ = std::move(offsets);
  // A repair from the journal writes every tag's counter anew.
  std::vector<uint32_t> counterFields;
  for (const uint32_t header : headerOffsets_) counterFields.push_back(header + cdx::kHeaderCounterOffset);
  io_->SetRewrittenFields(std::move(counterFields));
  // One cache per tag, at the same index as in tags_ and headerOffsets_. The old ones must go, as
  // an index may now mean another tag or a rebuilt tree.
  caches_.clear();
  for (size_t i = 0; i < tags_.size(); ++i) caches_.push_back(std::make_unique<cdx::NodeCache>());
  return Status::OK();
}

Status CdxFile::Reload() { return ReadDirectory(); }

// A failed read gives 0, the same as a counter that stands at 0; ReadState reports the failure
// instead.
uint32_t CdxFile::ChangeCounter() const {
  uint8_t buf[4];
  if (!io_->Read(cdx::kHeaderCounterOffset, buf, sizeof buf).ok()) return 0;
  return cdx::ReadBe32(buf);
}

Status CdxFile::SetUpdateMark(bool on) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  // Starts as zeros, so switching the mark off overwrites it with zero bytes.
  uint8_t mark[sizeof cdx::kUpdateMark] = {};
  if (on) std::memcpy(mark, cdx::kUpdateMark, sizeof mark);
  return io_->WriteThrough(cdx::kHeaderUpdateMarkOffset, mark, sizeof mark);
}

Status CdxFile::ReadState(uint32_t* counter, bool* marked) const {
  // The single read below relies on this distance: the counter is at byte 0 of the buffer and the
  // mark at byte 8.
  static_assert(cdx::kHeaderUpdateMarkOffset == cdx::kHeaderCounterOffset + 8);
  uint8_t buf[12];
  Status s = io_->Read(cdx::kHeaderCounterOffset, buf, sizeof buf);
  if (!s.ok()) return s;
  *counter = cdx::ReadBe32(buf);
  *marked = std::memcmp(buf + 8, cdx::kUpdateMark, sizeof cdx::kUpdateMark) == 0;
  return Status::OK();
}

Status CdxFile::ReadState(State* out) const {
  static_assert(cdx::kHeaderCommitOffset == cdx::kHeaderUpdateMarkOffset + 4);
  static_assert(cdx::kHeaderDamageMarkOffset == cdx::kHeaderCommitOffset + 4);
  // One read covers all four fields: counter at 0, update mark at 8, commit counter at 12, damage
  // mark at 16. Bytes 4 to 7 are not looked at. The assertions above tie these positions to the
  // header layout.
  uint8_t buf[20];
  Status s = io_->Read(cdx::kHeaderCounterOffset, buf, sizeof buf);
  if (!s.ok()) return s;
  out->counter = cdx::ReadBe32(buf);
  out->marked = std::memcmp(buf + 8, cdx::kUpdateMark, sizeof cdx::kUpdateMark) == 0;
  out->commits = cdx::ReadBe32(buf + 12);
  out->damaged = std::memcmp(buf + 16, cdx::kDamageMark, sizeof cdx::kDamageMark) == 0;
  return Status::OK();
}

// This mark is stored in the file and covers all of it, unlike the notes of MarkDamaged, which are
// held in memory for single tags.
Status CdxFile::SetDamageMark(bool on) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  uint8_t mark[sizeof cdx::kDamageMark] = {};
  if (on) std::memcpy(mark, cdx::kDamageMark, sizeof mark);
  return io_->WriteThrough(cdx::kHeaderDamageMarkOffset, mark, sizeof mark);
}

Status CdxFile::SetCommitCounter(uint32_t commits, bool clearMark) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  // Under the mark the journal's run follows the counter first: a journal
  // whose counter is not the index's is no run of it.
  if (!clearMark && journal_ && journal_->Running()) {
    const Status s = journal_->SetCommits(commits);
    if (!s.ok()) return s;
  }
  // The first four bytes are the cleared mark and the last four the counter, as they adjoin in the
  // header. With clearMark and commits 7 the bytes 0 0 0 0 0 0 0 7 go out in one write, so both
  // change together; otherwise only the last four are written and the mark stays.
  uint8_t buf[8] = {};
  cdx::WriteBe32(buf + 4, commits);
  return clearMark ? io_->WriteThrough(cdx::kHeaderUpdateMarkOffset, buf, sizeof buf)
                   : io_->WriteThrough(cdx::kHeaderCommitOffset, buf + 4, 4);
}

size_t CdxFile::HeldPages() const { return io_->HeldPages(); }

// Reports a bad tag number or a failed read through the status, with the counter at 0, where
// CounterOf gives only the 0.
Status CdxFile::TagCounter(int tag, uint32_t* counter) const {
  *counter = 0;
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  uint8_t buf[4];
  s = io_->Read(headerOffsets_[static_cast<size_t>(tag)] + cdx::kHeaderCounterOffset, buf,
                sizeof buf);
  if (s.ok()) *counter = cdx::ReadBe32(buf);
  return s;
}

// The index is not checked here; callers pass it through CheckTagArg first.
uint32_t CdxFile::CounterOf(size_t t) const {
  uint8_t buf[4];
  if (!io_->Read(headerOffsets_[t] + cdx::kHeaderCounterOffset, buf, sizeof buf).ok()) return 0;
  return cdx::ReadBe32(buf);
}

// Insert, Erase and ChangeMany ask this before they write. A note made under counter 5 holds while
// the tag's counter reads 5; once a rebuild has made it 6, the note is erased and the tag can be
// written again. A tag number out of range counts as not damaged.
bool CdxFile::TagDamaged(int tag) const {
  if (!CheckTagArg(tag).ok()) return false;
  const size_t t = static_cast<size_t>(tag);
  const auto it = damaged_.find(headerOffsets_[t]);
  if (it == damaged_.end()) return false;
  // A repair from the journal, or a rebuild, by this object or any other,
  // moves the tag's counter without touching the directory's: the note goes
  // as soon as the counter is not the one it was found under.
  if (it->second == CounterOf(t)) return true;
  damaged_.erase(it);
  return false;
}

void CdxFile::MarkDamaged(int tag) const {
  if (!CheckTagArg(tag).ok()) return;
  const size_t t = static_cast<size_t>(tag);
  // The counter is stored with the note so that TagDamaged can tell when the tag has been
  // rewritten since.
  damaged_.emplace(headerOffsets_[t], CounterOf(t));
}

// Passes the status through unchanged. Only corruption leaves a note; an I/O error, for one, does
// not stop later writes to the tag. It is const because searches find damage too.
Status CdxFile::Noted(size_t t, Status s) const {
  if (s.IsCorrupt()) MarkDamaged(static_cast<int>(t));
  return s;
}

// Ignores ASCII case and returns -1 when no tag has the name. The number is valid only until the
// directory is read again.
int CdxFile::FindTag(std::string_view name) const {
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (cdxf::SameName(tags_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

Status CdxFile::SetKeyType(int tag, char keyType) {
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  if (keyType != 'C' && keyType != 'N' && keyType != 'D' && keyType != 'L') {
    return Status::InvalidArgument("unknown key type");
  }
  // Held in memory only: the file is not changed, so the type must be set again on each newly
  // opened object.
  tags_[static_cast<size_t>(tag)].keyType = keyType;
  *caches_[static_cast<size_t>(tag)] = cdx::NodeCache{};  // pages decoded with the old fill byte
  return Status::OK();
}

Status CdxFile::CheckTagArg(int tag) const {
  if (tag < 0 || static_cast<size_t>(tag) >= tags_.size())
    return Status::InvalidArgument("no such index tag");
  return Status::OK();
}

namespace cdx_file_detail {

cdx::Tree TreeOf(cdx::PageIo* io, uint32_t header, const CdxFile::TagInfo& t,
                 cdx::NodeCache* cache) {
  // A tree is built anew for each call; what lasts between calls is the page layer and the cache
  // passed in.
  return cdx::Tree(io, header, FormatOf(t.keyLen, t.keyType), cache);
}

// The directory key of a tag name as stored (new names are stored upper case).
std::string DirectoryKey(std::string_view name, int keyLen) {
  // Tree keys have a fixed length, so a short name is filled up with spaces: "NAME" and length 10
  // give "NAME" and six spaces. A longer name is cut.
  std::string key(name.substr(0, static_cast<size_t>(keyLen)));
  key.resize(static_cast<size_t>(keyLen), ' ');
  return key;
}

// An OK status with an empty result means that no entry fits, such as past the end of the tag. On
// an error the result is empty too.
Status ToEntry(Status s, const std::optional<cdx::Item>& item, std::optional<CdxFile::Entry>* out) {
  out->reset();
  if (s.ok() && item) *out = CdxFile::Entry{item->key, item->recno};
  return s;
}

}  // namespace cdx_file_detail

Status CdxFile::BuildTag(const TagInfo& info, std::vector<Entry> entries, const std::vector<TagInfo>& rebuiltNext) {
  std::vector<std::vector<Entry>> sets;
  sets.push_back(std::move(entries));
  return BuildTags({info}, std::move(sets), rebuiltNext);
}

// Works in stages: check all input, sort and plan the trees in memory, give them pages, encode,
// then write each tree followed by its header and, for a new tag, its directory entry. The entries
// are used up on the way.
Status CdxFile::BuildTags(const std::vector<TagInfo>& infos, std::vector<std::vector<Entry>> entries,
                          const std::vector<TagInfo>& rebuiltNext) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  if (entries.size() != infos.size()) return Status::InvalidArgument("entries for every tag");
  // Ends a batch still open, as EndBatch does, so its changes reach the file before pages are
  // counted and given out.
  Status ended = io_->Flush();
  if (!ended.ok()) return ended;
  // All tags are checked before the first page is given out, so a bad last tag does not leave the
  // earlier ones rebuilt.
  for (size_t t = 0; t < infos.size(); ++t) {
    const TagInfo& info = infos[t];
    if (!cdxf::ValidName(info.name))
      return Status::InvalidArgument("bad index tag name: " + info.name);
    if (info.keyType != 'C' && info.keyType != 'N' && info.keyType != 'D' && info.keyType != 'L') {
      return Status::InvalidArgument("unknown key type");
    }
    if (info.keyLen < 1 || info.keyLen > cdx::kMaxKeyLen)
      return Status::InvalidArgument("bad index key length");
    // Both expressions share one pool, with two bytes counted beyond their text. A zero byte
    // inside either is refused.
    if (info.keyExpr.size() + info.forExpr.size() + 2 > cdx::kExprPoolSize ||
        info.keyExpr.find('\0') != std::string::npos ||
        info.forExpr.find('\0') != std::string::npos) {
      return Status::InvalidArgument("index expressions too long");
    }
    for (const Entry& e : entries[t]) {
      if (e.key.size() != static_cast<size_t>(info.keyLen))
        return Status::InvalidArgument("key of the wrong length");
    }
  }
  // The trees are laid out side by side: they share nothing until their
  // pages are given their places in the file.
  std::vector<cdx::Tree::Planned> plans(infos.size());
  std::vector<Status> planned(infos.size());
  size_t total = 0;
  for (const std::vector<Entry>& set : entries) total += set.size();
  // Each task touches only the elements at its own index t, so no locking is needed. Failures are
  // kept per tag and looked at once all tasks are done.
  SideBySide(infos.size(), total, [&](size_t t) {
    const auto less = [](const Entry& a, const Entry& b) {
      return cdx::CompareItem(a.key, a.recno, b.key, b.recno) < 0;
    };
    std::vector<Entry>& set = entries[t];
    // A caller that sorted the entries already (a rebuild sorts its tags side
    // by side) saves the sort.
    if (!std::is_sorted(set.begin(), set.end(), less)) std::sort(set.begin(), set.end(), less);
    // Removing duplicates works only on the sorted list, where equal entries are neighbours. The
    // same key with different record numbers is kept.
    set.erase(std::unique(set.begin(), set.end()), set.end());
    // The callback moves the key out of the set, so each entry can be fetched only once.
    planned[t] = cdx::Tree::Plan(
        cdxf::FormatOf(infos[t].keyLen, infos[t].keyType), set.size(),
        [&set](size_t i, std::string* key, uint32_t* recno) {
          *key = std::move(set[i].key);
          *recno = set[i].recno;
        },
        &plans[t]);
    // Assigning an empty vector gives the memory back, which clear() would not do.
    set = std::vector<Entry>();
  });
  for (const Status& s : planned) {
    if (!s.ok()) return s;
  }
  // The pages of the trees replaced here, and any other page no tree uses,
  // take the new pages first (the rest go to the chain of unused pages);
  // then the end of the file. A new tag's header goes at the end.
  std::vector<uint32_t> unused;
  // The present trees of the tags in rebuiltNext count as unused as well, so their pages may be
  // overwritten here. The caller must rebuild those tags afterwards, as their old trees cannot be
  // relied on.
  std::vector<TagInfo> replaced = infos;
  replaced.insert(replaced.end(), rebuiltNext.begin(), rebuiltNext.end());
  // On failure the list stays empty: all new pages then come from the end of the file, and the
  // chain of unused pages is left alone.
  const bool reuse = UnusedPages(replaced, &unused).ok();
  size_t taken = 0;
  std::vector<uint32_t> headers(infos.size()), roots(infos.size());
  std::vector<std::vector<uint32_t>> places(infos.size());
  std::vector<cdx::Header> heads(infos.size());
  std::vector<bool> added(infos.size(), false);
  for (size_t t = 0; t < infos.size(); ++t) {
    std::string name = infos[t].name;
    for (char& c : name) c = cdxf::AsciiUpper(c);
    // Holds three cases in one number: 0 or more is a tag already in the file, -1 a new name, and
    // -2 - u a name first added by infos[u]. For u = 3 that is -5, and -2 - (-5) gives 3 back.
    int existing = FindTag(name);
    // The same new name twice: the later one replaces the earlier.
    for (size_t u = 0; u < t && existing < 0; ++u) {
      if (added[u] && cdxf::SameName(infos[u].name, name)) existing = -2 - static_cast<int>(u);
    }
    Status s;
    if (existing >= 0) {
      headers[t] = headerOffsets_[static_cast<size_t>(existing)];
      s = cdxf::ReadHeaderAt(*io_, headers[t], &heads[t]);
    } else if (existing <= -2) {
      // Shares the header of the earlier one and continues its counter. As added[t] stays false,
      // the name enters the directory only once; this header is written later, so it is the one
      // that remains.
      headers[t] = headers[static_cast<size_t>(-2 - existing)];
      heads[t] = heads[static_cast<size_t>(-2 - existing)];
    } else {
      s = io_->Allocate(cdx::kHeaderSize, &headers[t]);
      added[t] = true;
    }
    if (!s.ok()) return s;
    std::vector<uint32_t>& at = places[t];
    while (at.size() < plans[t].pages && taken < unused.size()) at.push_back(unused[taken++]);
    // What the unused pages do not cover comes as one block. A tree of 5 pages with 3 unused ones
    // left takes those and allocates 2.
    if (at.size() < plans[t].pages) {
      uint32_t base = 0;
      s = io_->Allocate((plans[t].pages - at.size()) * cdx::kPageSize, &base);
      if (!s.ok()) return s;
      for (uint32_t off = base; at.size() < plans[t].pages; off += cdx::kPageSize) at.push_back(off);
    }
    // A tag written anew moves its counter on: readers that keep its entries learn of it.
    const uint32_t counter = existing != -1 ? heads[t].counter + 1 : 0;
    // Only the counter survives from the old header; the other fields are filled in just before
    // the header is written.
    heads[t] = cdx::Header{};
    heads[t].counter = counter;
  }
  // What is left unused is the chain from now on (before anything is written:
  // a page the directory takes must not be one of the new trees).
  if (reuse) {
    const Status s = io_->SetFreePages({unused.begin() + static_cast<std::ptrdiff_t>(taken), unused.end()});
    if (!s.ok()) return s;
  }
  std::vector<std::string> bufs(infos.size());
  std::vector<Status> encoded(infos.size());
  // Encoding has to wait until every page has its offset; it also yields the offset of each root,
  // which the header needs.
  SideBySide(infos.size(), total, [&](size_t t) {
    bufs[t].assign(plans[t].pages * cdx::kPageSize, '\0');
    encoded[t] = cdx::Tree::Encode(cdxf::FormatOf(infos[t].keyLen, infos[t].keyType), places[t], &plans[t],
                                   reinterpret_cast<uint8_t*>(bufs[t].data()), &roots[t]);
  });
  for (size_t t = 0; t < infos.size(); ++t) {
    if (!encoded[t].ok()) return encoded[t];
    // The new tree is written before the header points at it, each run of
    // neighbouring pages at once.
    Status s;
    const std::vector<uint32_t>& at = places[t];
    for (size_t i = 0, run = 1; i < at.size() && s.ok(); i += run) {
      // Counts how many pages follow each other in the file. Pages 4, 5 and 9 give a run of 2 and
      // then a run of 1, so two writes instead of three.
      for (run = 1; i + run < at.size() && at[i + run] == at[i] + run * cdx::kPageSize;) ++run;
      s = io_->Write(at[i], bufs[t].data() + i * cdx::kPageSize, run * cdx::kPageSize);
    }
    bufs[t] = std::string();
    if (!s.ok()) return s;
    const TagInfo& info = infos[t];
    cdx::Header& h = heads[t];
    h.keyLen = info.keyLen;
    h.options = static_cast<uint8_t>(cdxf::kTagOptions | (info.forExpr.empty() ? 0 : cdx::kOptFor));
    h.descending = info.descending;
    h.keyExpr = info.keyExpr;
    h.forExpr = info.forExpr;
    h.root = roots[t];
    s = cdxf::WriteHeaderAt(io_.get(), headers[t], h);
    if (!s.ok()) return s;
    // The directory entry comes last, so the directory does not name a tag before its tree and
    // header are written.
    if (added[t]) {
      std::string name = info.name;
      for (char& c : name) c = cdxf::AsciiUpper(c);
      cdx::Header dir;
      s = cdxf::ReadHeaderAt(*io_, 0, &dir);
      if (!s.ok()) return s;
      bool changed = false;
      const cdx::Tree directory(io_.get(), 0, cdxf::FormatOf(dir.keyLen, 'C'));
      s = directory.Insert(cdxf::DirectoryKey(name, dir.keyLen), headers[t], &changed);
      if (!s.ok()) return s;
    }
  }
  Status s = cdxf::BumpFileCounter(io_.get());
  if (!s.ok()) return s;
  s = ReadDirectory();
  if (!s.ok()) return s;
  // The directory read just now gives new tags the type 'C', so the real types are set here. The
  // caches are still empty at this point, so no page has been decoded with another fill.
  for (const TagInfo& info : infos) {
    const int pos = FindTag(info.name);
    if (pos >= 0) tags_[static_cast<size_t>(pos)].keyType = info.keyType;
  }
  return Status::OK();
}

// Finds free pages by elimination: each whole page behind the directory header that belongs to no
// tag header, no tree and not the directory counts as unused. Any failure returns before the list
// is filled, so callers never see a partial one.
Status CdxFile::UnusedPages(const std::vector<TagInfo>& rebuilt, std::vector<uint32_t>* out) const {
  out->clear();
  // A file of another program with a free list of its own is left as it is.
  uint8_t list[4];
  Status s = io_->Read(4, list, sizeof list);
  if (!s.ok()) return s;
  if (const uint32_t head = cdx::ReadLe32(list); head != 0 && head != cdx::kNoPage) {
    return Status::NotSupported("index with a free list of its own");
  }
  std::vector<uint32_t> used;
  cdx::Header dir;
  s = cdxf::ReadHeaderAt(*io_, 0, &dir);
  if (s.ok()) s = cdx::Tree(io_.get(), 0, cdxf::FormatOf(dir.keyLen, 'C')).Pages(&used);
  for (size_t t = 0; t < tags_.size() && s.ok(); ++t) {
    // A tag header takes up two pages, and both stay in use even when the tag is rebuilt, because
    // its header is written again in place.
    used.push_back(headerOffsets_[t]);
    used.push_back(headerOffsets_[t] + cdx::kPageSize);
    const bool replaced = std::any_of(rebuilt.begin(), rebuilt.end(),
                                      [&](const TagInfo& info) { return cdxf::SameName(info.name, tags_[t].name); });
    // The tree of a tag to be rebuilt is not walked, so damage in it does not hinder its own
    // rebuild. Damage in any other tree makes the whole call fail, since its pages would be
    // unknown.
    if (!replaced) s = TagTree(t).Pages(&used);
  }
  uint64_t size = 0;
  if (s.ok()) s = io_->Size(&size);
  if (!s.ok()) return s;
  std::sort(used.begin(), used.end());
  // An incomplete page at the end of the file is not offered. The list comes out in ascending
  // order, which TrimUnused depends on.
  for (uint64_t off = cdx::kHeaderSize; off + cdx::kPageSize <= size; off += cdx::kPageSize) {
    if (!std::binary_search(used.begin(), used.end(), static_cast<uint32_t>(off))) {
      out->push_back(static_cast<uint32_t>(off));
    }
  }
  return Status::OK();
}

Status CdxFile::TrimUnused() {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  Status s = io_->Flush();
  if (!s.ok()) return s;
  std::vector<uint32_t> unused;
  uint64_t size = 0;
  // Trimming is optional, so when the unused pages cannot be told for certain the file is left as
  // it is and the call still succeeds.
  if (!UnusedPages({}, &unused).ok() || !io_->Size(&size).ok() || size % cdx::kPageSize != 0) return Status::OK();
  uint64_t end = size;
  // Only unused pages at the very end can go. With 10 pages, of which 3, 8 and 9 are unused, the
  // end moves to page 8 and page 3 stays in the list. The sum is made in 64 bits so that it cannot
  // wrap.
  while (!unused.empty() && unused.back() + uint64_t{cdx::kPageSize} == end) {
    end -= cdx::kPageSize;
    unused.pop_back();
  }
  if (end == size) return Status::OK();
  // The chain is rewritten before the file is cut, so it does not lead to pages beyond the new
  // end.
  s = io_->SetFreePages(unused);
  return s.ok() ? io_->Truncate(end) : s;
}

// Takes the tag out of the directory but leaves its header and tree pages where they are. As no
// tag refers to them any more, UnusedPages finds them for the next BuildTags or TrimUnused.
Status CdxFile::RemoveTag(std::string_view name) {
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  Status ended = io_->Flush();
  if (!ended.ok()) return ended;
  const int tag = FindTag(name);
  if (tag < 0) return Status::NotFound("no index tag " + std::string(name));
  // The removed tag's own counter moves too: a reader that checks only the
  // tag it walks learns that the tag changed.
  const uint32_t header = headerOffsets_[static_cast<size_t>(tag)];
  uint8_t counter[4];
  Status s = io_->Read(header + cdx::kHeaderCounterOffset, counter, sizeof counter);
  if (!s.ok()) return s;
  cdx::WriteBe32(counter, cdx::ReadBe32(counter) + 1);
  s = io_->Write(header + cdx::kHeaderCounterOffset, counter, sizeof counter);
  if (!s.ok()) return s;
  cdx::Header dir;
  s = cdxf::ReadHeaderAt(*io_, 0, &dir);
  if (!s.ok()) return s;
  bool changed = false;
  // Uses the name as stored and not as the caller spelled it: FindTag ignores case, but the
  // directory key must match exactly.
  const std::string key = cdxf::DirectoryKey(tags_[static_cast<size_t>(tag)].name, dir.keyLen);
  s = cdx::Tree(io_.get(), 0, cdxf::FormatOf(dir.keyLen, 'C'))
          .Erase(key, headerOffsets_[static_cast<size_t>(tag)], &changed);
  if (!s.ok()) return s;
  if (!changed) return Status::Corrupt("index tag missing from the directory");
  s = cdxf::BumpFileCounter(io_.get());
  if (!s.ok()) return s;
  return ReadDirectory();
}

// The tree borrows the page layer and the tag's cache, so it must not be kept across
// ReadDirectory, which replaces the caches.
cdx::Tree CdxFile::TagTree(size_t t) const {
  return cdxf::TreeOf(io_.get(), headerOffsets_[t], tags_[t], caches_[t].get());
}

Status CdxFile::Insert(int tag, const Entry& entry) {
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  const size_t t = static_cast<size_t>(tag);
  if (TagDamaged(tag)) return Status::Corrupt("index tag " + tags_[t].name + " damaged: not written until rebuilt");
  bool changed = false;
  // Whether the entry was there already is not passed on to the caller.
  return Noted(t, TagTree(t).Insert(entry.key, entry.recno, &changed));
}

Status CdxFile::InsertMany(int tag, std::vector<Entry> entries) {
  return ChangeMany(tag, std::move(entries), true);
}

Status CdxFile::EraseMany(int tag, std::vector<Entry> entries) {
  return ChangeMany(tag, std::move(entries), false);
}

// Checks the tag once for the whole set, then hands the tree a sorted list without duplicates, as
// its sorted operations expect.
Status CdxFile::ChangeMany(int tag, std::vector<Entry> entries, bool insert) {
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  const size_t t = static_cast<size_t>(tag);
  if (TagDamaged(tag)) return Status::Corrupt("index tag " + tags_[t].name + " damaged: not written until rebuilt");
  const auto less = [](const Entry& a, const Entry& b) {
    return cdx::CompareItem(a.key, a.recno, b.key, b.recno) < 0;
  };
  // The keys of appended records mostly come in order already.
  if (!std::is_sorted(entries.begin(), entries.end(), less)) std::sort(entries.begin(), entries.end(), less);
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  std::vector<cdx::Item> items;
  items.reserve(entries.size());
  for (Entry& e : entries) items.push_back(cdx::Item{std::move(e.key), e.recno, 0});
  const cdx::Tree tree = TagTree(t);
  return Noted(t, insert ? tree.InsertSorted(std::move(items)) : tree.EraseSorted(items));
}

Status CdxFile::Erase(int tag, const Entry& entry) {
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  if (readOnly_) return Status::InvalidArgument("index opened read-only");
  const size_t t = static_cast<size_t>(tag);
  if (TagDamaged(tag)) return Status::Corrupt("index tag " + tags_[t].name + " damaged: not written until rebuilt");
  bool changed = false;
  // As with Insert, the caller is not told whether the entry was found.
  return Noted(t, TagTree(t).Erase(entry.key, entry.recno, &changed));
}

Status CdxFile::First(int tag, std::optional<Entry>* out) const {
  // Every key compares equal to an empty prefix, so the first entry already passes the test.
  return LowerBound(tag, std::string_view(), out);
}

Status CdxFile::Last(int tag, std::optional<Entry>* out) const {
  // No key compares greater than an empty prefix, so the last entry that fails the test is the
  // last of the tag.
  return PrefixUpperBound(tag, std::string_view(), out);
}

Status CdxFile::Next(int tag, const Entry& after, std::optional<Entry>* out) const {
  out->reset();
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  std::optional<cdx::Item> item;
  // The test is false up to and including `after` and true behind it, so the search looks for the
  // point where it turns. `after` itself need not be in the tag.
  s = TagTree(t)
          .FindFirst(
              [&](const cdx::Item& it) {
                return cdx::CompareItem(it.key, it.recno, after.key, after.recno) > 0;
              },
              &item);
  // In a damaged tree the search can land on an entry that is not past `after`. Returning it could
  // send a caller who walks by Next round in circles.
  if (s.ok() && item && cdx::CompareItem(item->key, item->recno, after.key, after.recno) <= 0)
    s = Status::Corrupt("index keys out of order");
  return Noted(t, cdxf::ToEntry(s, item, out));
}

Status CdxFile::Scan(int tag, const Entry& after, size_t maxCount, std::vector<Entry>* out) const {
  return Run(tag, after, true, maxCount, out);
}

Status CdxFile::ScanBack(int tag, const Entry& before, size_t maxCount, std::vector<Entry>* out) const {
  return Run(tag, before, false, maxCount, out);
}

// Serves both directions with one test. With records 1 to 5 under one key and `from` at 3, forward
// collects those where the test holds, 4 and 5; backward collects from those where it fails, 1 and
// 2. The entry `from` is in neither.
Status CdxFile::Run(int tag, const Entry& from, bool forward, size_t maxCount, std::vector<Entry>* out) const {
  out->clear();
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  std::vector<cdx::Item> items;
  // Forward: the entries after `from`; backward: those before it, which the
  // same test (entry >= from) leaves out.
  const cdx::Tree::Pred past = [&](const cdx::Item& it) {
    const int c = cdx::CompareItem(it.key, it.recno, from.key, from.recno);
    return forward ? c > 0 : c >= 0;
  };
  s = forward ? TagTree(t).Collect(past, maxCount, &items) : TagTree(t).CollectBack(past, maxCount, &items);
  // The first entry must lie on the expected side of `from`; otherwise a caller going on from the
  // last result might not get any further.
  if (s.ok() && !items.empty() && past(items[0]) != forward) s = Status::Corrupt("index keys out of order");
  if (!s.ok()) return Noted(t, s);
  out->reserve(items.size());
  for (cdx::Item& it : items) out->push_back(Entry{std::move(it.key), it.recno});
  return s;
}

Status CdxFile::Prev(int tag, const Entry& before, std::optional<Entry>* out) const {
  out->reset();
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  std::optional<cdx::Item> item;
  // The mirror image of Next: the test turns true at `before`, so the last entry that fails it is
  // the one just ahead.
  s = TagTree(t)
          .FindLastNot(
              [&](const cdx::Item& it) {
                return cdx::CompareItem(it.key, it.recno, before.key, before.recno) >= 0;
              },
              &item);
  if (s.ok() && item && cdx::CompareItem(item->key, item->recno, before.key, before.recno) >= 0)
    s = Status::Corrupt("index keys out of order");
  return Noted(t, cdxf::ToEntry(s, item, out));
}

Status CdxFile::LowerBound(int tag, std::string_view prefix, std::optional<Entry>* out) const {
  out->reset();
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  // A prefix longer than the keys is cut to the key length, as the excess could match nothing.
  const std::string_view p = prefix.substr(0, static_cast<size_t>(tags_[t].keyLen));
  std::optional<cdx::Item> item;
  s = TagTree(t)
          .FindFirst(
              [&](const cdx::Item& it) {
                // Compares only as many bytes as the prefix has. For "AB" among "AA1", "AB1" and
                // "AC1" the result is "AB1"; without "AB1" it is "AC1", so a caller who wants a
                // true match must check the prefix.
                return std::string_view(it.key).substr(0, p.size()).compare(p) >= 0;
              },
              &item);
  return Noted(t, cdxf::ToEntry(s, item, out));
}

Status CdxFile::PrefixUpperBound(int tag, std::string_view prefix,
                                 std::optional<Entry>* out) const {
  out->reset();
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  const std::string_view p = prefix.substr(0, static_cast<size_t>(tags_[t].keyLen));
  std::optional<cdx::Item> item;
  s = TagTree(t)
          .FindLastNot(
              [&](const cdx::Item& it) {
                // Gives the last entry not greater than the prefix, and not the one behind it: for
                // "AB" among "AA1", "AB1", "AB2" and "AC1" that is "AB2". When no key has the
                // prefix, the result is a smaller key or nothing.
                return std::string_view(it.key).substr(0, p.size()).compare(p) > 0;
              },
              &item);
  return Noted(t, cdxf::ToEntry(s, item, out));
}

Status CdxFile::Find(int tag, const Entry& entry, bool* found) const {
  *found = false;
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  std::optional<cdx::Item> item;
  // Looks for the first entry not below the wanted one; the entry exists only if that one has the
  // same key and record number.
  s = TagTree(t)
          .FindFirst(
              [&](const cdx::Item& it) {
                return cdx::CompareItem(it.key, it.recno, entry.key, entry.recno) >= 0;
              },
              &item);
  *found = s.ok() && item && item->recno == entry.recno && item->key == entry.key;
  return Noted(t, s);
}

Status CdxFile::Check(int tag, uint64_t* entries) const {
  // The count is optional: a null pointer is allowed, and otherwise it is 0 when the tag number is
  // refused.
  if (entries != nullptr) *entries = 0;
  Status s = CheckTagArg(tag);
  if (!s.ok()) return s;
  const size_t t = static_cast<size_t>(tag);
  return Noted(t, TagTree(t).Check(entries));
}

}  // namespace db
