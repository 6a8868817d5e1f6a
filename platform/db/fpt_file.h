// A FoxPro memo file (.fpt): memo texts kept in blocks, addressed by block
// number from the memo fields of the table.
//
// Layout: a 512-byte header (next free block, big-endian uint32 at 0; block
// size, big-endian uint16 at 6), then blocks of block_size bytes. A memo
// starts at a block with an 8-byte header (type big-endian uint32: 1 = text,
// 0 = picture; length big-endian uint32) followed by its bytes, and takes as
// many consecutive blocks as it needs. Block 0 (and any block inside the
// header) means "no memo".
//
// Bytes are stored as given (the table converts text to and from
// Windows-1252; CR LF line breaks are kept). Every read is bounds-checked
// against the file's size: a length that runs past the end is Corrupt and is
// never read. On a local file system memos are copied from a shared mapping
// of the file (read_map.h) as records are: the size last read is trusted for
// what lies below it (memo files only grow while shared) and read again only
// for a memo that reaches past it, so a read costs no system call. New blocks are allocated under the structure lock of the memo
// file (see file_lock.h) at the end of the file as it is on disk then, and
// the header's next free block is updated, so several processes can append
// memos at once.
// Each object opens its own descriptor (O_CLOEXEC).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/read_map.h"
#include "platform/db/status.h"

namespace db {

class FptFile {
 public:
  static constexpr uint32_t kDefaultBlockSize = 64;
  static constexpr uint32_t kHeaderSize = 512;

  FptFile() = default;
  ~FptFile();
  FptFile(const FptFile&) = delete;
  FptFile& operator=(const FptFile&) = delete;

  // Creates an empty memo file; AlreadyExists when `path` exists (never
  // overwrites). Block size 1 to 65535.
  static Status Create(const std::string& path, uint32_t blockSize = kDefaultBlockSize);

  // Opens an existing memo file and checks its header (block size not 0,
  // file at least as long as the header).
  Status Open(const std::string& path, bool readOnly);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // The file's own block size (as read from its header).
  uint32_t block_size() const { return block_size_; }

  // The memo stored at `block`: its bytes, and its type when `type` is not
  // null. Block 0 gives "" (no memo). Corrupt when the block or its length
  // lies past the end of the file.
  Status Read(uint32_t block, std::string* bytes, uint32_t* type = nullptr) const;

  // The memo at `block` as a text in Windows-1252, given as UTF-8, errors as
  // Read. From a mapping the bytes are converted where they lie, into a
  // buffer this object keeps, and *utf8 is allocated once at its size.
  Status ReadCp1252AsUtf8(uint32_t block, std::string* utf8) const;

  // Stores `bytes` as a text memo (type 1) in new blocks at the end of the
  // file (allocated under the structure lock); *newBlock is the first of
  // them. Blocks already written are never written again: a record's memo
  // changes only when the record is written with the new block number, so
  // the old text stays what others read until then, and a writer that dies
  // before leaves it as it was. An empty text gives *newBlock = 0 and writes
  // nothing.
  Status Write(std::string_view bytes, uint32_t* newBlock);

  // Empties the memo file: truncated to its header, next free block reset.
  // The caller holds the table exclusively.
  Status Reset();

  // The next free block as stored on disk now.
  Status NextFreeBlock(uint32_t* block) const;

 private:
  uint32_t FirstDataBlock() const;
  // Where the bytes of the memo at `block` (not 0) begin, and how many they
  // are, checked against the file's size; its type when `type` is not null.
  Status Locate(uint32_t block, uint64_t* offset, uint64_t* length, uint32_t* type) const;
  // Whether the file is at least `end` bytes long (its size read again when
  // the known one falls short).
  Status Reaches(uint64_t end, bool* reaches) const;
  // Copies n bytes at off, below the known size: from the mapping, else
  // read from the file.
  bool Copy(uint64_t off, void* buf, size_t n) const;
  int fd_ = -1;
  bool read_only_ = true;
  uint32_t block_size_ = kDefaultBlockSize;
  std::string path_;
  // Reads are const: the mapping and the size it may be read up to are
  // this object's cache of the file.
  mutable ReadMap map_;
  mutable uint64_t known_ = 0;
  // Room for the UTF-8 of the longest memo converted so far.
  mutable std::string converted_;
};

}  // namespace db
