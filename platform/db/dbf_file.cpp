#include "platform/db/dbf_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/db/code_page.h"
#include "platform/db/field_codec.h"
#include "platform/db/file_io.h"
#include "platform/db/file_lock.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"

namespace db {

namespace dbf_detail {

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

bool IsVisualFoxPro(uint8_t version) { return version == 0x30 || version == 0x31 || version == 0x32; }

// Version bytes whose header and record layout this engine reads: dBASE III
// and IV (32-byte field descriptors), FoxPro and Visual FoxPro. dBASE 7's
// 48-byte descriptors are not among them.
bool IsKnownVersion(uint8_t version) {
  switch (version) {
    case 0x03: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

// The year byte of the date of last update: Visual FoxPro writes the year
// within its century, the older formats years since 1900.
int HeaderYear(uint8_t version, int year) {
  const int y = IsVisualFoxPro(version) ? year % 100 : year - 1900;
  return y < 0 ? 0 : (y > 255 ? 255 : y);
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A field name in capitals as two words, its length in the last byte: names
// hold at most 11 characters; a longer one (up to 15) matches none.
bool PackName(std::string_view name, uint64_t out[2]) {
  if (name.empty() || name.size() > 15) return false;
  char bytes[16] = {};
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    bytes[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  bytes[15] = static_cast<char>(name.size());
  std::memcpy(out, bytes, sizeof bytes);
  return true;
}

size_t NameHash(const uint64_t words[2]) {
  const uint64_t h = (words[0] ^ (words[1] * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>(h >> 40);
}

}  // namespace dbf_detail

DbfFile::~DbfFile() { Close(); }

void DbfFile::Close() {
  memo_.reset();
  DropHeaderPage();
  header_page_failed_ = false;
  map_.Detach();
  if (fd_ >= 0) ::close(fd_);  // drops every OFD lock of this object
  fd_ = -1;
  fields_.clear();
  name_words_.clear();
  name_slots_.clear();
  offsets_.clear();
  record_count_ = 0;
  sole_ = false;
  truncated_ = false;
}

Status DbfFile::Open(const std::string& path, const OpenOptions& options) {
  Close();
  status_ = OpenImpl(path, options);
  if (!status_.ok()) {
    const Status failed = status_;
    Close();
    status_ = failed;
  }
  return status_;
}

Status DbfFile::OpenImpl(const std::string& path, const OpenOptions& options) {
  path_ = path;
  read_only_ = options.readOnly;
  exclusive_ = options.exclusive;
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0 && options.readOnly && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd_ < 0) {
    if (errno == ENOENT) return Status::NotFound("table missing: " + path);
    return Status::IOError(file_io::Errno(path));
  }
  Status s = TryOpenMarker(fd_, options.exclusive);
  if (s.IsLocked()) {
    return Status::Locked(options.exclusive ? "in use by another: " + path : "opened exclusively by another: " + path);
  }
  if (!s.ok()) return s;
  s = ParseHeader();
  if (!s.ok()) return s;
  map_.Attach(fd_);

  bool needsMemo = false;
  for (const FieldSpec& f : fields_) needsMemo = needsMemo || IsMemoType(f.type);
  if (needsMemo) {
    const std::string memoPath = ReplaceExtension(path, ".fpt");
    const std::optional<std::string> found = ResolvePath(memoPath);
    if (!found) {
      if (ResolvePath(ReplaceExtension(path, ".dbt"))) {
        return Status::NotSupported("dBASE memo files (.dbt) are not supported: " + path);
      }
      return Status::NotFound("memo file missing: " + memoPath);
    }
    memo_ = std::make_unique<FptFile>();
    s = memo_->Open(*found, options.readOnly);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status DbfFile::ParseHeader() {
  uint64_t size = 0;
  if (!file_io::FileSize(fd_, &size)) return Status::IOError(file_io::Errno(path_));
  unsigned char h[32];
  if (size < sizeof h || !file_io::ReadAll(fd_, h, sizeof h, 0)) return Status::Corrupt("header truncated: " + path_);
  version_ = h[0];
  if (!dbf_detail::IsKnownVersion(version_)) {
    return Status::Corrupt("not a table (version byte " + std::to_string(version_) + "): " + path_);
  }
  const uint32_t headerCount = dbf_detail::Le32(h + 4);
  header_length_ = dbf_detail::Le16(h + 8);
  record_length_ = dbf_detail::Le16(h + 10);
  table_flags_ = h[28];
  code_page_ = h[29];
  if (header_length_ < 32 + 32 + 1 || record_length_ < 2) return Status::Corrupt("bad header length: " + path_);
  if (header_length_ > size) return Status::Corrupt("header past the end of file: " + path_);

  std::string header(header_length_, '\0');
  if (!file_io::ReadAll(fd_, header.data(), header.size(), 0)) return Status::IOError(file_io::Errno(path_));
  const auto* p = reinterpret_cast<const unsigned char*>(header.data());
  const bool vfp = dbf_detail::IsVisualFoxPro(version_);
  uint32_t offset = 1;
  for (uint32_t pos = 32; pos < header_length_ && p[pos] != 0x0D; pos += 32) {
    if (pos + 32 > header_length_) return Status::Corrupt("field descriptor cut by the header end: " + path_);
    const unsigned char* d = p + pos;
    std::string name;
    for (int i = 0; i < 11 && d[i] != 0; ++i) name += dbf_detail::AsciiUpper(static_cast<char>(d[i]));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    FieldSpec f;
    f.name = name;
    f.type = dbf_detail::AsciiUpper(static_cast<char>(d[11]));
    f.len = d[16];
    f.dec = d[17];
    if (f.type == 'C') {  // long C: the width's high byte sits in the decimals byte
      f.len += f.dec * 256;
      f.dec = 0;
    }
    if (f.name.empty() || f.len == 0) return Status::Corrupt("bad field descriptor: " + path_);
    const bool hidden = f.type == '0' || (vfp && (d[18] & 0x01) != 0);
    if (!hidden) {
      fields_.push_back(f);
      offsets_.push_back(static_cast<int>(offset));
    }
    offset += static_cast<uint32_t>(f.len);
    if (offset > record_length_) return Status::Corrupt("fields longer than the record: " + path_);
  }
  if (fields_.empty()) return Status::Corrupt("no fields: " + path_);
  name_words_.assign(2 * fields_.size(), 0);
  for (size_t i = 0; i < fields_.size(); ++i) dbf_detail::PackName(fields_[i].name, &name_words_[2 * i]);
  // Open addressing over a table at least twice the fields; the first of two
  // fields of one name keeps its place.
  size_t slots = 16;
  while (slots < 2 * fields_.size()) slots *= 2;
  name_slots_.assign(slots, -1);
  for (size_t i = 0; i < fields_.size(); ++i) {
    for (size_t at = dbf_detail::NameHash(&name_words_[2 * i]) & (slots - 1);; at = (at + 1) & (slots - 1)) {
      const int held = name_slots_[at];
      if (held < 0) {
        name_slots_[at] = static_cast<int>(i);
        break;
      }
      if (name_words_[2 * held] == name_words_[2 * i] && name_words_[2 * held + 1] == name_words_[2 * i + 1]) break;
    }
  }

  const uint64_t room = (size - header_length_) / record_length_;
  truncated_ = headerCount > room;
  record_count_ = truncated_ ? static_cast<uint32_t>(room) : headerCount;
  return Status::OK();
}

int DbfFile::FieldIndex(std::string_view name) const {
  // Every field put or read by name comes here: the name asked for is put
  // in capitals once, packed in two words and looked up in the table of the
  // names kept so (ParseHeader).
  uint64_t asked[2];
  if (!dbf_detail::PackName(name, asked) || name_slots_.empty()) return -1;
  const size_t mask = name_slots_.size() - 1;
  for (size_t at = dbf_detail::NameHash(asked) & mask;; at = (at + 1) & mask) {
    const int i = name_slots_[at];
    if (i < 0) return -1;
    if (name_words_[2 * i] == asked[0] && name_words_[2 * i + 1] == asked[1]) return i;
  }
}

Status DbfFile::ReadRecordCount(uint32_t* count) {
  if (fd_ < 0) return Status::IOError("table not open");
  // Header first, size second: appenders write the record before the count,
  // so a count read here is always covered by the size read after it.
  unsigned char c[4];
  if (!file_io::ReadAll(fd_, c, sizeof c, 4)) return Status::IOError("reading record count: " + path_);
  uint64_t size = 0;
  if (!file_io::FileSize(fd_, &size)) return Status::IOError(file_io::Errno(path_));
  const uint32_t headerCount = dbf_detail::Le32(c);
  const uint64_t room = size > header_length_ ? (size - header_length_) / record_length_ : 0;
  truncated_ = headerCount > room;
  record_count_ = truncated_ ? static_cast<uint32_t>(room) : headerCount;
  *count = record_count_;
  return Status::OK();
}

Status DbfFile::SetSoleAppender(bool on) {
  sole_ = false;
  uint32_t count = 0;
  const Status s = on ? ReadRecordCount(&count) : Status::OK();
  sole_ = on && s.ok();
  return s;
}

uint32_t DbfFile::RecordCount() {
  if (exclusive_ || sole_) return record_count_;  // nobody else can append
  uint32_t n = 0;
  return ReadRecordCount(&n).ok() ? n : record_count_;
}

uint32_t DbfFile::RecordCountBound() {
  if (exclusive_ || sole_) return record_count_;
  unsigned char c[4];
  if (map_.Read(4, c, sizeof c, header_length_) || file_io::ReadAll(fd_, c, sizeof c, 4)) {
    return std::max(record_count_, dbf_detail::Le32(c));
  }
  return RecordCount();
}

std::string DbfFile::BlankRecord() const { return std::string(record_length_, ' '); }

Status DbfFile::RequireWritable() const {
  if (fd_ < 0) return Status::IOError("table not open");
  if (read_only_) return Status::NotSupported("table open read-only: " + path_);
  return Status::OK();
}

Status DbfFile::ReadRecord(uint32_t recno, std::string* record) {
  if (fd_ < 0) return Status::IOError("table not open");
  if (recno == 0 || (recno > record_count_ && recno > RecordCount())) {
    return Status::NotFound("record " + std::to_string(recno) + " past the end of " + path_);
  }
  record->resize(record_length_);
  const uint64_t offset = header_length_ + static_cast<uint64_t>(recno - 1) * record_length_;
  if (MappedRead(offset, record->data(), record_length_)) return Status::OK();
  if (!file_io::ReadAll(fd_, record->data(), record_length_, offset)) {
    return Status::Corrupt("record " + std::to_string(recno) + " cut short: " + path_);
  }
  return Status::OK();
}

Status DbfFile::ReadRecords(uint32_t first, uint32_t count, std::string* records) {
  if (fd_ < 0) return Status::IOError("table not open");
  const uint64_t last = static_cast<uint64_t>(first) + count - 1;
  if (first == 0 || count == 0 || (last > record_count_ && last > RecordCount())) {
    return Status::NotFound("records " + std::to_string(first) + ".." + std::to_string(last) +
                            " past the end of " + path_);
  }
  records->resize(static_cast<size_t>(count) * record_length_);
  const uint64_t offset = header_length_ + static_cast<uint64_t>(first - 1) * record_length_;
  if (MappedRead(offset, records->data(), records->size())) return Status::OK();
  if (!file_io::ReadAll(fd_, records->data(), records->size(), offset)) {
    return Status::Corrupt("records from " + std::to_string(first) + " cut short: " + path_);
  }
  return Status::OK();
}

bool DbfFile::MappedRead(uint64_t offset, char* out, size_t n) {
  // Every record counted lies inside the file: the count is limited by the
  // file's size when read, and an append writes the record before counting it.
  const uint64_t known = header_length_ + static_cast<uint64_t>(record_count_) * record_length_;
  return map_.Read(offset, out, n, known);
}

bool DbfFile::CopyMappedRecords(const std::vector<uint32_t>& recnos, std::string* records) {
  if (fd_ < 0 || !map_.enabled()) return false;
  std::vector<uint64_t> offsets;
  offsets.reserve(recnos.size());
  for (const uint32_t recno : recnos) {
    if (recno == 0 || recno > record_count_) return false;
    offsets.push_back(header_length_ + static_cast<uint64_t>(recno - 1) * record_length_);
  }
  records->resize(recnos.size() * record_length_);
  const uint64_t known = header_length_ + static_cast<uint64_t>(record_count_) * record_length_;
  return map_.Gather(offsets.data(), offsets.size(), record_length_, records->data(), known);
}

Status DbfFile::WriteRecord(uint32_t recno, std::string_view record) {
  Status s = RequireWritable();
  if (!s.ok()) return s;
  if (record.size() != record_length_) return Status::InvalidArgument("record length");
  if (recno == 0 || (recno > record_count_ && recno > RecordCount())) {
    return Status::NotFound("record " + std::to_string(recno) + " past the end of " + path_);
  }
  const uint64_t offset = header_length_ + static_cast<uint64_t>(recno - 1) * record_length_;
  if (!file_io::WriteAll(fd_, record.data(), record.size(), offset)) return Status::IOError(file_io::Errno(path_));
  return Status::OK();
}

char* DbfFile::HeaderPage() {
  if (header_page_ != nullptr || header_page_failed_) return header_page_;
  // Only alone with the file (nobody else writes the header meanwhile) and
  // where a mapping shares the page cache with every reader's pread.
  if (read_only_ || (!exclusive_ && !sole_) || !map_.enabled()) return nullptr;
  const long page = ::sysconf(_SC_PAGESIZE);
  void* p = ::mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    header_page_failed_ = true;
    return nullptr;
  }
  header_page_ = static_cast<char*>(p);
  header_page_size_ = static_cast<size_t>(page);
  return header_page_;
}

void DbfFile::DropHeaderPage() {
  if (header_page_ != nullptr) ::munmap(header_page_, header_page_size_);
  header_page_ = nullptr;
}

Status DbfFile::WriteHeaderCount(uint32_t count) {
  // The date of the last change, worked out once a second: a bulk append
  // writes the count of every record.
  const std::time_t now = std::time(nullptr);
  if (now != stamp_second_) {
    const rt::Date today = rt::Date::Today();
    stamp_[0] = static_cast<unsigned char>(dbf_detail::HeaderYear(version_, today.Year()));
    stamp_[1] = static_cast<unsigned char>(today.Month());
    stamp_[2] = static_cast<unsigned char>(today.Day());
    stamp_second_ = now;
  }
  unsigned char h[7] = {stamp_[0], stamp_[1], stamp_[2],
                        static_cast<unsigned char>(count),       static_cast<unsigned char>(count >> 8),
                        static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  // Alone with the file, the count of every appended record goes through a
  // mapping of the header: it reaches the page cache as a write would (a
  // process killed after it leaves it just the same, and every pread sees
  // it), without a system call per record. A file cut short under the
  // mapping ends that, and the write below reports what is wrong.
  if ((exclusive_ || sole_) && HeaderPage() != nullptr) {
    if (GuardedCopy(header_page_ + 1, h, sizeof h)) return Status::OK();
    DropHeaderPage();
    header_page_failed_ = true;
  }
  if (!file_io::WriteAll(fd_, h, sizeof h, 1)) return Status::IOError(file_io::Errno(path_));
  return Status::OK();
}

Status DbfFile::AppendRecord(std::string_view record, uint32_t* recno,
                             const std::function<Status(uint32_t recno)>& reserve) {
  Status s = RequireWritable();
  if (!s.ok()) return s;
  if (record.size() != record_length_) return Status::InvalidArgument("record length");
  // An exclusive opener (or the sole appender) is alone with the file: no
  // lock, and its count is current.
  std::optional<StructureLock> lock;
  uint32_t n = record_count_;
  if (!exclusive_ && !sole_) {
    lock.emplace(fd_);
    if (!lock->ok()) return lock->status();
    s = ReadRecordCount(&n);
    if (!s.ok()) return s;
  }
  if (n == 0xFFFFFFFFu) return Status::IOError("table full: " + path_);
  if (reserve) {
    s = reserve(n + 1);
    if (!s.ok()) return s;
  }
  // One buffer for every append (a bulk append writes thousands).
  append_buf_.assign(record);
  append_buf_ += '\x1A';
  const uint64_t offset = header_length_ + static_cast<uint64_t>(n) * record_length_;
  // The record (and the end-of-file mark) before the count: a reader that
  // sees the new count always finds the record, and a crash in between
  // leaves the old count, the table whole.
  if (!file_io::WriteAll(fd_, append_buf_.data(), append_buf_.size(), offset))
    return Status::IOError(file_io::Errno(path_));
  s = WriteHeaderCount(n + 1);
  if (!s.ok()) return s;
  record_count_ = n + 1;
  truncated_ = false;
  *recno = n + 1;
  return Status::OK();
}

Status DbfFile::SetDeleted(uint32_t recno, bool deleted) {
  Status s = RequireWritable();
  if (!s.ok()) return s;
  if (recno == 0 || (recno > record_count_ && recno > RecordCount())) {
    return Status::NotFound("record " + std::to_string(recno) + " past the end of " + path_);
  }
  const char flag = deleted ? '*' : ' ';
  const uint64_t offset = header_length_ + static_cast<uint64_t>(recno - 1) * record_length_;
  if (!file_io::WriteAll(fd_, &flag, 1, offset)) return Status::IOError(file_io::Errno(path_));
  return Status::OK();
}

Status DbfFile::GetValue(std::string_view record, int i, Value* value) const {
  if (i < 0 || i >= FieldCount()) return Status::InvalidArgument("field number " + std::to_string(i));
  if (record.size() != record_length_) return Status::InvalidArgument("record length");
  const FieldSpec& f = fields_[i];
  const std::string_view bytes = record.substr(offsets_[i], f.len);
  if (f.type == 'V' || f.type == 'Q' || f.type == 'W') {
    // Their length and null marks live in the hidden _NullFlags bits; the
    // bytes alone are not the value.
    *value = std::string();
    return Status::NotSupported("field " + f.name + " of type " + f.type + " is not supported: " + path_);
  }
  if (!IsMemoType(f.type)) {
    *value = DecodeField(f, bytes, code_page_);
    return Status::OK();
  }
  std::string text;
  if (memo_ != nullptr) {
    // Windows-1252, the common case, is converted as it is read.
    const bool cp1252 = !HasOwnCodePage(code_page_);
    const uint32_t block = DecodeMemoBlock(bytes);
    const Status s = cp1252 ? memo_->ReadCp1252AsUtf8(block, &text) : memo_->Read(block, &text);
    if (!s.ok()) {
      *value = std::string();
      return s;
    }
    if (cp1252) {
      *value = std::move(text);
      return Status::OK();
    }
  }
  *value = TableTextToUtf8(text, code_page_);
  return Status::OK();
}

Status DbfFile::PutValue(std::string* record, int i, const Value& value) {
  Status s = RequireWritable();
  if (!s.ok()) return s;
  if (i < 0 || i >= FieldCount()) return Status::InvalidArgument("field number " + std::to_string(i));
  if (record->size() != record_length_) return Status::InvalidArgument("record length");
  const FieldSpec& f = fields_[i];
  // Encoded into a buffer kept across calls: every field put comes here.
  std::string& bytes = encoded_;
  if (IsMemoType(f.type)) {
    if (memo_ == nullptr) return Status::IOError("no memo file: " + path_);
    const std::string* text = std::get_if<std::string>(&value);
    if (text == nullptr && !IsNil(value)) return Status::InvalidArgument("not a text for memo " + f.name);
    uint32_t block = 0;
    s = memo_->Write(text != nullptr ? Utf8ToTableText(*text, code_page_) : std::string(), &block);
    if (!s.ok()) return s;
    s = EncodeField(f, static_cast<double>(block), &bytes);
  } else {
    s = EncodeField(f, value, &bytes, code_page_);
  }
  if (!s.ok()) return s;
  if (bytes.size() == static_cast<size_t>(f.len)) {
    std::memcpy(record->data() + offsets_[i], bytes.data(), bytes.size());
  } else {
    record->replace(offsets_[i], bytes.size(), bytes);
  }
  return Status::OK();
}

Status DbfFile::SetStructuralCdxFlag(bool on) {
  Status s = RequireWritable();
  if (!s.ok()) return s;
  StructureLock lock(fd_);
  if (!lock.ok()) return lock.status();
  unsigned char flags = 0;
  if (!file_io::ReadAll(fd_, &flags, 1, 28)) return Status::IOError(file_io::Errno(path_));
  flags = on ? (flags | kFlagStructuralCdx) : (flags & ~kFlagStructuralCdx);
  if (!file_io::WriteAll(fd_, &flags, 1, 28)) return Status::IOError(file_io::Errno(path_));
  table_flags_ = flags;
  return Status::OK();
}

}  // namespace db
