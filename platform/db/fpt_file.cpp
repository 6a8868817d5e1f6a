#include "platform/db/fpt_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/file_io.h"
#include "platform/db/file_lock.h"
#include "platform/rt/text.h"

namespace db {

namespace fpt_detail {

uint32_t LoadBe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

void StoreBe32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

}  // namespace fpt_detail


FptFile::~FptFile() { Close(); }

void FptFile::Close() {
  map_.Detach();
  known_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint32_t FptFile::FirstDataBlock() const { return (kHeaderSize + block_size_ - 1) / block_size_; }

Status FptFile::Create(const std::string& path, uint32_t blockSize) {
  if (blockSize == 0 || blockSize > 0xFFFF) return Status::InvalidArgument("memo block size");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Status::AlreadyExists(path);
    return Status::IOError(file_io::Errno(path));
  }
  const uint32_t first = (kHeaderSize + blockSize - 1) / blockSize;
  std::string header(static_cast<size_t>(first) * blockSize, '\0');
  auto* h = reinterpret_cast<unsigned char*>(header.data());
  fpt_detail::StoreBe32(h, first);
  h[6] = static_cast<unsigned char>(blockSize >> 8);
  h[7] = static_cast<unsigned char>(blockSize);
  const bool ok = file_io::WriteAll(fd, header.data(), header.size(), 0);
  ::close(fd);
  return ok ? Status::OK() : Status::IOError("writing " + path);
}

Status FptFile::Open(const std::string& path, bool readOnly) {
  Close();
  path_ = path;
  read_only_ = readOnly;
  fd_ = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd_ < 0) {
    const Status s = errno == ENOENT ? Status::NotFound("memo file " + path) : Status::IOError(file_io::Errno(path));
    return s;
  }
  unsigned char h[8];
  uint64_t size = 0;
  if (!file_io::FileSize(fd_, &size) || size < sizeof h || !file_io::ReadAll(fd_, h, sizeof h, 0)) {
    Close();
    return Status::Corrupt("memo file header truncated: " + path);
  }
  block_size_ = static_cast<uint32_t>(h[6]) << 8 | h[7];
  if (block_size_ == 0) {
    Close();
    return Status::Corrupt("memo block size 0: " + path);
  }
  known_ = size;
  map_.Attach(fd_);
  return Status::OK();
}

Status FptFile::NextFreeBlock(uint32_t* block) const {
  unsigned char h[4];
  if (!file_io::ReadAll(fd_, h, sizeof h, 0)) return Status::IOError("reading memo header: " + path_);
  *block = fpt_detail::LoadBe32(h);
  return Status::OK();
}

Status FptFile::Reaches(uint64_t end, bool* reaches) const {
  if (end > known_) {
    // Perhaps appended since: the size is read again before anything past
    // the one known is read.
    uint64_t size = 0;
    if (!file_io::FileSize(fd_, &size)) return Status::IOError(file_io::Errno(path_));
    known_ = size;
  }
  *reaches = end <= known_;
  return Status::OK();
}

bool FptFile::Copy(uint64_t off, void* buf, size_t n) const {
  return n == 0 || map_.Read(off, buf, n, known_) || file_io::ReadAll(fd_, buf, n, off);
}

Status FptFile::Locate(uint32_t block, uint64_t* offset, uint64_t* length, uint32_t* type) const {
  if (fd_ < 0) return Status::IOError("memo file not open");
  if (block < FirstDataBlock()) return Status::Corrupt("memo block " + std::to_string(block) + " inside the header");
  const uint64_t at = static_cast<uint64_t>(block) * block_size_;
  bool reaches = false;
  Status s = Reaches(at + 8, &reaches);
  if (!s.ok()) return s;
  if (!reaches) return Status::Corrupt("memo block " + std::to_string(block) + " past the end of file");
  unsigned char h[8];
  if (!Copy(at, h, sizeof h)) return Status::IOError("reading memo block " + std::to_string(block));
  const uint64_t n = fpt_detail::LoadBe32(h + 4);
  s = Reaches(at + 8 + n, &reaches);
  if (!s.ok()) return s;
  if (!reaches) return Status::Corrupt("memo at block " + std::to_string(block) + " runs past the end of file");
  if (type != nullptr) *type = fpt_detail::LoadBe32(h);
  *offset = at + 8;
  *length = n;
  return Status::OK();
}

Status FptFile::Read(uint32_t block, std::string* bytes, uint32_t* type) const {
  bytes->clear();
  if (type != nullptr) *type = 1;
  if (block == 0) return Status::OK();
  uint64_t offset = 0, length = 0;
  const Status s = Locate(block, &offset, &length, type);
  if (!s.ok()) return s;
  bytes->resize(length);
  if (!Copy(offset, bytes->data(), length)) {
    bytes->clear();
    return Status::IOError("reading memo block " + std::to_string(block));
  }
  return Status::OK();
}

Status FptFile::ReadCp1252AsUtf8(uint32_t block, std::string* utf8) const {
  utf8->clear();
  if (block == 0) return Status::OK();
  uint64_t offset = 0, length = 0;
  Status s = Locate(block, &offset, &length, nullptr);
  if (!s.ok()) return s;
  // One pass over the bytes, into room for the longest UTF-8 they can give;
  // the text is then copied out of that (still in the cache) at its size.
  // A memo longer than any text typed by hand is read and converted as a
  // whole instead: the room kept stays small.
  constexpr uint64_t kConvertedInPlace = 256 * 1024;
  const size_t n = static_cast<size_t>(length);
  if (length <= kConvertedInPlace) {
    if (converted_.size() < 3 * n) converted_.resize(3 * n);
    size_t size = 0;
    if (map_.Visit(offset, n, known_,
                   [&](const char* p) { size = rt::Cp1252ToUtf8Into(p, n, converted_.data(), 3 * n); })) {
      utf8->assign(converted_.data(), size);
      return Status::OK();
    }
  }
  std::string bytes;
  s = Read(block, &bytes);
  if (s.ok()) *utf8 = rt::Cp1252ToUtf8(bytes);
  return s;
}

Status FptFile::Write(std::string_view bytes, uint32_t* newBlock) {
  if (fd_ < 0) return Status::IOError("memo file not open");
  if (read_only_) return Status::NotSupported("memo file open read-only");
  *newBlock = 0;
  if (bytes.empty()) return Status::OK();
  if (bytes.size() > 0xFFFFFFFFu - 8) return Status::InvalidArgument("memo too long");
  const uint64_t needed = 8 + bytes.size();
  const uint64_t nblocks = (needed + block_size_ - 1) / block_size_;
  std::string buf(static_cast<size_t>(nblocks * block_size_), '\0');
  auto* b = reinterpret_cast<unsigned char*>(buf.data());
  fpt_detail::StoreBe32(b, 1);
  fpt_detail::StoreBe32(b + 4, static_cast<uint32_t>(bytes.size()));
  std::memcpy(buf.data() + 8, bytes.data(), bytes.size());

  StructureLock lock(fd_);
  if (!lock.ok()) return lock.status();
  // New memos go at the end of the file, which every writer extends before
  // it updates the header under this lock. The stored next free block is
  // kept up to date for other programs but not trusted: one behind the end
  // (a writer that died before its header update) would overwrite a memo,
  // one far beyond it (a damaged header) would make a huge sparse file.
  uint64_t size = 0;
  if (!file_io::FileSize(fd_, &size)) return Status::IOError(file_io::Errno(path_));
  const uint64_t endBlock = (size + block_size_ - 1) / block_size_;
  const uint64_t block = endBlock < FirstDataBlock() ? FirstDataBlock() : endBlock;
  if (block + nblocks > 0xFFFFFFFFu) return Status::IOError("memo file full: " + path_);
  if (!file_io::WriteAll(fd_, buf.data(), buf.size(), block * block_size_)) return Status::IOError(file_io::Errno(path_));
  unsigned char h[4];
  fpt_detail::StoreBe32(h, static_cast<uint32_t>(block + nblocks));
  if (!file_io::WriteAll(fd_, h, sizeof h, 0)) return Status::IOError(file_io::Errno(path_));
  *newBlock = static_cast<uint32_t>(block);
  return Status::OK();
}

Status FptFile::Reset() {
  if (fd_ < 0) return Status::IOError("memo file not open");
  if (read_only_) return Status::NotSupported("memo file open read-only");
  StructureLock lock(fd_);
  if (!lock.ok()) return lock.status();
  // Nothing past the new end may be read through the mapping.
  map_.Reset();
  known_ = 0;
  const uint32_t first = FirstDataBlock();
  if (::ftruncate(fd_, static_cast<off_t>(first) * block_size_) != 0) return Status::IOError(file_io::Errno(path_));
  unsigned char h[4];
  fpt_detail::StoreBe32(h, first);
  if (!file_io::WriteAll(fd_, h, sizeof h, 0)) return Status::IOError(file_io::Errno(path_));
  return Status::OK();
}

}  // namespace db
