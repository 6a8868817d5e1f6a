// Whole-file operations on tables: create, zap, pack, copy to a plain table,
// append from another table.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/db/dbf_file.h"
#include "platform/db/field_codec.h"
#include "platform/db/file_io.h"
#include "platform/db/file_lock.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace db {

namespace dbf_ops_detail {

constexpr uint32_t kBacklinkSize = 263;

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  const char first = name[0];
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_')) return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

Status CheckField(const FieldSpec& f) {
  const std::string what = "field " + f.name + " " + std::string(1, f.type) + " " + std::to_string(f.len) + "." +
                           std::to_string(f.dec);
  if (!ValidName(f.name)) return Status::InvalidArgument("bad name of " + what);
  bool ok = false;
  switch (UpperAscii(std::string(1, f.type))[0]) {
    case 'C': ok = f.len >= 1 && f.len <= 0xFFFF && f.dec == 0; break;
    case 'N':
    case 'F': ok = f.len >= 1 && f.len <= 20 && f.dec >= 0 && (f.dec == 0 || f.dec < f.len - 1); break;
    case 'D': ok = f.len == 8 && f.dec == 0; break;
    case 'L': ok = f.len == 1 && f.dec == 0; break;
    case 'M': ok = f.len == 10 && f.dec == 0; break;
    default: ok = false; break;
  }
  return ok ? Status::OK() : Status::InvalidArgument("bad " + what);
}

// Writes a new table file (never over an existing one) and, with memo
// fields, its empty memo file.
Status CreateWithVersion(const std::string& path, const std::vector<FieldSpec>& fields, uint8_t version,
                         uint8_t codePage) {
  if (fields.empty()) return Status::InvalidArgument("a table needs at least one field");
  std::set<std::string> names;
  bool hasMemo = false;
  uint32_t recordLength = 1;
  for (const FieldSpec& f : fields) {
    const Status s = CheckField(f);
    if (!s.ok()) return s;
    if (!names.insert(UpperAscii(f.name)).second) return Status::InvalidArgument("field " + f.name + " twice");
    hasMemo = hasMemo || UpperAscii(std::string(1, f.type)) == "M";
    recordLength += static_cast<uint32_t>(f.len);
  }
  if (recordLength > 0xFFFF) return Status::InvalidArgument("record longer than 65535 bytes");
  if (hasMemo && version != 0xF5) version = 0xF5;
  const bool vfp = version == 0x30;
  const uint64_t headerLength = 32 + 32 * fields.size() + 1 + (vfp ? kBacklinkSize : 0);
  if (headerLength > 0xFFFF) return Status::InvalidArgument("too many fields");

  const std::string memoPath = ReplaceExtension(path, ".fpt");
  if (ResolvePath(path)) return Status::AlreadyExists(path);
  if (hasMemo && ResolvePath(memoPath)) return Status::AlreadyExists(memoPath);

  std::string h(headerLength + 1, '\0');
  const rt::Date today = rt::Date::Today();
  h[0] = static_cast<char>(version);
  h[1] = static_cast<char>(version == 0x30 ? today.Year() % 100 : today.Year() - 1900);
  h[2] = static_cast<char>(today.Month());
  h[3] = static_cast<char>(today.Day());
  h[8] = static_cast<char>(headerLength & 0xFF);
  h[9] = static_cast<char>(headerLength >> 8);
  h[10] = static_cast<char>(recordLength & 0xFF);
  h[11] = static_cast<char>(recordLength >> 8);
  h[29] = static_cast<char>(codePage);
  uint32_t offset = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    char* d = h.data() + 32 + 32 * i;
    const std::string name = UpperAscii(f.name);
    std::memcpy(d, name.data(), name.size());
    d[11] = UpperAscii(std::string(1, f.type))[0];
    for (int b = 0; b < 4; ++b) d[12 + b] = static_cast<char>((offset >> (8 * b)) & 0xFF);
    d[16] = static_cast<char>(f.len & 0xFF);
    d[17] = static_cast<char>(d[11] == 'C' ? (f.len >> 8) : f.dec);
    offset += static_cast<uint32_t>(f.len);
  }
  h[32 + 32 * fields.size()] = 0x0D;
  h[headerLength] = 0x1A;

  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Status::AlreadyExists(path);
    return Status::IOError(file_io::Errno(path));
  }
  const bool written = file_io::WriteAll(fd, h.data(), h.size(), 0);
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    return Status::IOError("writing " + path);
  }
  if (hasMemo) {
    const Status s = FptFile::Create(memoPath);
    if (!s.ok()) {
      ::unlink(path.c_str());
      return s;
    }
  }
  return Status::OK();
}

Status RequireExclusiveWrite(const DbfFile& file) {
  if (!file.is_open()) return Status::IOError("table not open");
  if (!file.exclusive()) return Status::Locked("exclusive use required: " + file.path());
  if (file.read_only()) return Status::NotSupported("table open read-only: " + file.path());
  return Status::OK();
}

// A value of one field type turned into the kind another type stores,
// through its text. Nil when there is no sensible conversion.
Value ConvertValue(const Value& v, const FieldSpec& from, char toType) {
  const bool toText = toType == 'C' || toType == 'M';
  const bool toNumber = toType == 'N' || toType == 'F';
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (toText) return v;
    if (toNumber) return rt::Val(*s);
    if (toType == 'D') return rt::STOD(rt::AllTrim(*s));
    if (toType == 'L') {
      const std::string t = rt::AllTrim(*s);
      return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
  } else if (const auto* d = std::get_if<double>(&v)) {
    if (toNumber) return v;
    if (toText) return rt::FormatFixed(*d, from.dec);
  } else if (const auto* date = std::get_if<rt::Date>(&v)) {
    if (toType == 'D') return v;
    if (toText) return rt::DTOS(*date);
  } else if (const auto* b = std::get_if<bool>(&v)) {
    if (toType == 'L') return v;
    if (toText) return std::string(*b ? "T" : "F");
  }
  return Value();
}

}  // namespace dbf_ops_detail

Status CreateTable(const std::string& path, const std::vector<FieldSpec>& fields, const CreateOptions& options) {
  return dbf_ops_detail::CreateWithVersion(path, fields, 0x30, options.codePage);
}

Status Zap(DbfFile& file) {
  Status s = dbf_ops_detail::RequireExclusiveWrite(file);
  if (!s.ok()) return s;
  StructureLock lock(file.fd_);
  if (!lock.ok()) return lock.status();
  // Nothing may be read through the mapping past the new end, even when a
  // write below fails.
  file.map_.Reset();
  file.record_count_ = 0;
  if (::ftruncate(file.fd_, file.header_length_) != 0) return Status::IOError(file_io::Errno(file.path_));
  const char eof = 0x1A;
  if (!file_io::WriteAll(file.fd_, &eof, 1, file.header_length_)) return Status::IOError(file_io::Errno(file.path_));
  s = file.WriteHeaderCount(0);
  if (!s.ok()) return s;
  file.record_count_ = 0;
  file.truncated_ = false;
  return file.memo_ ? file.memo_->Reset() : Status::OK();
}

Status PackRecords(DbfFile& file, bool compactMemo, std::vector<uint32_t>* newRecno) {
  Status s = dbf_ops_detail::RequireExclusiveWrite(file);
  if (!s.ok()) return s;
  uint32_t count = 0;
  s = file.ReadRecordCount(&count);
  if (!s.ok()) return s;
  if (newRecno != nullptr) newRecno->assign(count, 0);

  // With compactMemo the live memos are copied to a fresh memo file that
  // replaces the old one at the end.
  std::unique_ptr<FptFile> newMemo;
  std::string tempMemoPath;
  if (compactMemo && file.memo_) {
    std::string pattern = file.memo_->path() + ".XXXXXX";
    const int tfd = ::mkstemp(pattern.data());
    if (tfd < 0) return Status::IOError(file_io::Errno(pattern));
    ::close(tfd);
    ::unlink(pattern.c_str());
    tempMemoPath = pattern;
    s = FptFile::Create(tempMemoPath, file.memo_->block_size());
    if (s.ok()) {
      newMemo = std::make_unique<FptFile>();
      s = newMemo->Open(tempMemoPath, false);
    }
    if (!s.ok()) {
      ::unlink(tempMemoPath.c_str());
      return s;
    }
  }
  auto fail = [&](const Status& st) {
    if (newMemo) ::unlink(tempMemoPath.c_str());
    return st;
  };

  std::string rec;
  uint32_t kept = 0;
  for (uint32_t old = 1; old <= count; ++old) {
    s = file.ReadRecord(old, &rec);
    if (!s.ok()) return fail(s);
    if (DbfFile::IsDeleted(rec)) continue;
    ++kept;
    if (newMemo) {
      for (int i = 0; i < file.FieldCount(); ++i) {
        const FieldSpec& f = file.fields_[i];
        if (!IsMemoType(f.type)) continue;
        const size_t at = static_cast<size_t>(file.offsets_[i]);
        std::string bytes;
        s = file.memo_->Read(DecodeMemoBlock(std::string_view(rec).substr(at, f.len)), &bytes);
        if (!s.ok()) return fail(s);
        uint32_t block = 0;
        s = newMemo->Write(bytes, &block);
        if (!s.ok()) return fail(s);
        rec.replace(at, f.len, EncodeMemoBlock(f.len, block));
      }
    }
    if (kept != old || newMemo) {
      s = file.WriteRecord(kept, rec);
      if (!s.ok()) return fail(s);
    }
    if (newRecno != nullptr) (*newRecno)[old - 1] = kept;
  }

  StructureLock lock(file.fd_);
  if (!lock.ok()) return fail(lock.status());
  const uint64_t end = file.header_length_ + static_cast<uint64_t>(kept) * file.record_length_;
  file.map_.Reset();
  file.record_count_ = std::min(file.record_count_, kept);
  const char eof = 0x1A;
  if (!file_io::WriteAll(file.fd_, &eof, 1, end) || ::ftruncate(file.fd_, static_cast<off_t>(end + 1)) != 0) {
    return fail(Status::IOError(file_io::Errno(file.path_)));
  }
  s = file.WriteHeaderCount(kept);
  if (!s.ok()) return fail(s);
  file.record_count_ = kept;
  file.truncated_ = false;
  if (newMemo) {
    const std::string memoPath = file.memo_->path();
    newMemo.reset();
    if (::rename(tempMemoPath.c_str(), memoPath.c_str()) != 0) return fail(Status::IOError(file_io::Errno(memoPath)));
    file.memo_ = std::make_unique<FptFile>();
    s = file.memo_->Open(memoPath, false);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status CopyToPlainDbf(DbfFile& src, const std::string& destPath, const std::vector<uint32_t>& recnos) {
  if (!src.is_open()) return Status::IOError("table not open");
  const std::vector<FieldSpec>& fields = src.Fields();
  bool hasMemo = false;
  for (const FieldSpec& f : fields) {
    if (f.type == 'M') {
      hasMemo = true;
    } else if (f.type != 'C' && f.type != 'N' && f.type != 'F' && f.type != 'D' && f.type != 'L') {
      return Status::NotSupported("copying fields of type " + std::string(1, f.type) + " to a plain table");
    }
  }
  std::vector<FieldSpec> destFields = fields;
  for (FieldSpec& f : destFields) {
    if (f.type == 'M') f.len = 10;
  }
  Status s = dbf_ops_detail::CreateWithVersion(destPath, destFields, hasMemo ? 0xF5 : 0x03, src.code_page());
  if (!s.ok()) return s;
  auto discard = [&](const Status& st) {
    ::unlink(destPath.c_str());
    if (hasMemo) ::unlink(ReplaceExtension(destPath, ".fpt").c_str());
    return st;
  };
  DbfFile dest;
  s = dest.Open(destPath, OpenOptions{true, false});
  if (!s.ok()) return discard(s);
  std::string rec;
  for (const uint32_t recno : recnos) {
    s = src.ReadRecord(recno, &rec);
    if (!s.ok()) return discard(s);
    if (DbfFile::IsDeleted(rec)) continue;
    std::string out = dest.BlankRecord();
    for (int i = 0; i < src.FieldCount(); ++i) {
      const FieldSpec& f = fields[i];
      const std::string_view bytes = std::string_view(rec).substr(src.FieldOffset(i), f.len);
      if (f.type == 'M') {
        std::string text;
        s = src.memo()->Read(DecodeMemoBlock(bytes), &text);
        uint32_t block = 0;
        if (s.ok()) s = dest.memo()->Write(text, &block);
        if (!s.ok()) return discard(s);
        out.replace(dest.FieldOffset(i), 10, EncodeMemoBlock(10, block));
      } else {
        out.replace(dest.FieldOffset(i), bytes.size(), bytes);
      }
    }
    uint32_t added = 0;
    s = dest.AppendRecord(out, &added);
    if (!s.ok()) return discard(s);
  }
  return Status::OK();
}

Status CopyToPlainDbf(DbfFile& src, const std::string& destPath, const std::function<bool(uint32_t recno)>& keep) {
  if (!src.is_open()) return Status::IOError("table not open");
  const uint32_t count = src.RecordCount();
  std::vector<uint32_t> recnos;
  for (uint32_t r = 1; r <= count; ++r) {
    if (!keep || keep(r)) recnos.push_back(r);
  }
  return CopyToPlainDbf(src, destPath, recnos);
}

Status AppendFrom(DbfFile& dest, DbfFile& src,
                  const std::function<bool(const DbfFile& src, uint32_t recno, std::string_view record)>& keep,
                  std::vector<uint32_t>* appended) {
  if (!dest.is_open() || !src.is_open()) return Status::IOError("table not open");
  if (dest.read_only()) return Status::NotSupported("table open read-only: " + dest.path());
  std::vector<int> map(dest.FieldCount());
  for (int i = 0; i < dest.FieldCount(); ++i) map[i] = src.FieldIndex(dest.Fields()[i].name);
  const uint32_t count = src.RecordCount();
  std::string rec;
  for (uint32_t r = 1; r <= count; ++r) {
    Status s = src.ReadRecord(r, &rec);
    if (!s.ok()) return s;
    if (DbfFile::IsDeleted(rec) || (keep && !keep(src, r, rec))) continue;
    std::string out = dest.BlankRecord();
    for (int i = 0; i < dest.FieldCount(); ++i) {
      if (map[i] < 0) continue;
      const FieldSpec& from = src.Fields()[map[i]];
      const FieldSpec& to = dest.Fields()[i];
      Value v;
      s = src.GetValue(rec, map[i], &v);
      if (s.ok()) s = dest.PutValue(&out, i, dbf_ops_detail::ConvertValue(v, from, to.type));
      if (!s.ok()) {
        return Status(s.IsInvalidArgument() ? Status::InvalidArgument("record " + std::to_string(r) + ", field " +
                                                                      to.name + ": " + s.message())
                                            : s);
      }
    }
    uint32_t added = 0;
    s = dest.AppendRecord(out, &added);
    if (!s.ok()) return s;
    if (appended != nullptr) appended->push_back(added);
  }
  return Status::OK();
}

}  // namespace db
