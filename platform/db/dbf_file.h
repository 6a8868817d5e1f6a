// A dBASE / FoxPro data file (our tables use the extension ".tdz"; foreign
// ".dbf" files open the same way), with its memo file when it has one.
//
// Contract:
// - Open() opens an existing file with descriptors of its own (open(2) each
//   time, O_CLOEXEC), so every object's locks are its own (file_lock.h). A
//   shared opener holds the open marker's read lock, an exclusive opener its
//   write lock; an exclusive open is refused while anyone else has the file
//   open and vice versa. status() keeps the reason an open failed: NotFound
//   (missing file or memo file), Locked (in use exclusively elsewhere, or
//   shared elsewhere for an exclusive open), Corrupt (bad header, field
//   descriptors, header past the end of file), IOError.
// - Read-write opens use O_RDWR; read-only opens still use O_RDWR when the
//   file allows it (so that record locks work) but refuse every write.
// - The header parsed: version byte (0x30/0x31/0x32 Visual FoxPro, 0x03
//   dBASE III / FoxPro without memo, 0xF5 FoxPro 2 with memo, 0x83 dBASE III
//   with memo, and the other dBASE variants whose layout is the same), record
//   count, header and record length, table flags (byte 28: 0x01 structural
//   CDX, 0x02 memo), code page mark (byte 29), field descriptors up to the
//   0x0D terminator (C fields wider than 255 keep the width's high byte in
//   the decimals byte), the Visual FoxPro backlink area (inside the header
//   length). Visual FoxPro system fields (_NullFlags) are kept in the record
//   layout but hidden from Fields().
// - Record counts are re-read from the disk header whenever they matter
//   (other processes append); a header that claims more records than the file
//   holds is trusted only up to the file's size, and truncated() reports it.
//   No read goes past the end of the file. On a local file system records
//   are copied from a shared mapping of the file (read_map.h) instead of
//   read with a system call each; only bytes of the records counted are
//   touched, and whatever shrinks the file drops the mapping first.
// - Records are byte buffers of record_length() bytes: byte 0 is the deletion
//   flag (' ' or '*'), the fields follow at FieldOffset(i).
// - Writes of existing records are the caller's business to lock (record
//   locks); appends and header changes take the structure lock themselves.
// - Not thread-safe: one thread uses an object at a time.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/fpt_file.h"
#include "platform/db/read_map.h"
#include "platform/db/status.h"

namespace db {

struct OpenOptions {
  bool exclusive = false;
  bool readOnly = false;
};

class DbfFile {
 public:
  static constexpr uint8_t kFlagStructuralCdx = 0x01;
  static constexpr uint8_t kFlagMemo = 0x02;
  static constexpr uint8_t kCodePage1252 = 0x03;

  DbfFile() = default;
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  Status Open(const std::string& path, const OpenOptions& options = {});
  // Releases the descriptors and with them every lock of this object.
  void Close();

  bool is_open() const { return fd_ >= 0; }
  const Status& status() const { return status_; }
  const std::string& path() const { return path_; }
  // The data file's descriptor: the one every lock of this object goes on.
  int fd() const { return fd_; }
  bool read_only() const { return read_only_; }
  bool exclusive() const { return exclusive_; }

  uint8_t version() const { return version_; }
  uint8_t table_flags() const { return table_flags_; }
  bool has_structural_cdx() const { return (table_flags_ & kFlagStructuralCdx) != 0; }
  uint8_t code_page() const { return code_page_; }
  uint32_t header_length() const { return header_length_; }
  uint32_t record_length() const { return record_length_; }
  bool truncated() const { return truncated_; }

  // Field layout (DBSTRUCT): names upper case, type, width, decimals.
  const std::vector<FieldSpec>& Fields() const { return fields_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // 0-based position of a field, name matched without regard to case; -1.
  int FieldIndex(std::string_view name) const;
  // Byte offset of field i inside a record buffer (the deletion flag is 0).
  int FieldOffset(int i) const { return offsets_[i]; }

  // Memo file (null when the table has none).
  bool has_memo() const { return memo_ != nullptr; }
  FptFile* memo() const { return memo_.get(); }

  // The physical record count (deleted records included), re-read from the
  // disk header unless the file is open exclusively (or this object is the
  // sole appender), and limited by the file's size. The last known count
  // when the header cannot be read.
  uint32_t RecordCount();
  // While set, nobody else can append (the caller holds the file lock, which
  // refuses every other append before it writes): the count is read once
  // here and kept in memory, and appends take no structure lock.
  Status SetSoleAppender(bool on);
  Status ReadRecordCount(uint32_t* count);
  // A count no smaller than the records on disk now: the header's (not
  // limited by the file's size), from the mapping when there is one. For
  // work that must cover every record a writer may write, at every commit.
  uint32_t RecordCountBound();

  // A record of blanks (not deleted).
  std::string BlankRecord() const;

  // Reads record `recno` (1-based) into *record. NotFound when recno is 0 or
  // past the record count.
  Status ReadRecord(uint32_t recno, std::string* record);
  // Reads `count` records from `first` on into *records, one after the other
  // (count * record_length() bytes) in one read. NotFound when the run
  // reaches past the record count.
  Status ReadRecords(uint32_t first, uint32_t count, std::string* records);
  // Copies the records numbered in `recnos` (in that order, one after the
  // other) into *records from the mapping of the file, the memory of all of
  // them asked for before the first is copied: records read ahead through an
  // index lie anywhere in the file, and their cache misses then overlap.
  // False when the file is not mapped or a number is 0 or past the records
  // counted: read those with ReadRecord.
  bool CopyMappedRecords(const std::vector<uint32_t>& recnos, std::string* records);
  // Overwrites record `recno` with `record` (record_length() bytes).
  Status WriteRecord(uint32_t recno, std::string_view record);
  // Appends `record` under the structure lock: the count is re-read from
  // disk, the record and the end-of-file byte written, then the header count
  // and date of last update. *recno receives the new record's number.
  // `reserve`, when given, is called with that number before anything is
  // written; its failure is returned and nothing is appended.
  Status AppendRecord(std::string_view record, uint32_t* recno,
                      const std::function<Status(uint32_t recno)>& reserve = {});
  // Sets or clears the deletion flag of record `recno` on disk.
  Status SetDeleted(uint32_t recno, bool deleted);
  static bool IsDeleted(std::string_view record) { return !record.empty() && record[0] == '*'; }

  // The value of field i in a record buffer; memo fields give their text
  // (UTF-8) read from the memo file.
  Status GetValue(std::string_view record, int i, Value* value) const;
  // Stores `value` into field i of a record buffer (field_codec rules). For a
  // memo field the text is written to new blocks of the memo file at once
  // and the buffer gets their number: the record's memo changes when the
  // caller writes the record, and the old blocks stay what others read until
  // then. On failure the buffer is left as it was.
  Status PutValue(std::string* record, int i, const Value& value);

  // Sets or clears the structural-CDX flag in the header (byte 28), under the
  // structure lock.
  Status SetStructuralCdxFlag(bool on);

 private:
  friend Status Zap(DbfFile& file);
  friend Status PackRecords(DbfFile& file, bool compactMemo, std::vector<uint32_t>* newRecno);
  Status OpenImpl(const std::string& path, const OpenOptions& options);
  Status ParseHeader();
  Status RequireWritable() const;
  Status WriteHeaderCount(uint32_t count);
  // The first page of the file mapped for writing, when this object is alone
  // with the file on a local file system; null otherwise.
  char* HeaderPage();
  void DropHeaderPage();
  // Copies `n` bytes of records at `offset` from the mapping when they lie
  // within the records counted; false: read them from the file.
  bool MappedRead(uint64_t offset, char* out, size_t n);

  int fd_ = -1;
  Status status_;
  std::string path_;
  bool read_only_ = true;
  bool exclusive_ = false;
  bool sole_ = false;
  bool truncated_ = false;
  uint8_t version_ = 0;
  uint8_t table_flags_ = 0;
  uint8_t code_page_ = 0;
  uint32_t header_length_ = 0;
  uint32_t record_length_ = 0;
  uint32_t record_count_ = 0;
  std::vector<FieldSpec> fields_;  // visible fields
  std::vector<int> offsets_;       // offset of each visible field
  std::vector<uint64_t> name_words_;  // each field's name, two words (FieldIndex)
  std::vector<int> name_slots_;       // field numbers by name hash, -1 free
  std::unique_ptr<FptFile> memo_;
  ReadMap map_;
  char* header_page_ = nullptr;
  size_t header_page_size_ = 0;
  bool header_page_failed_ = false;
  std::string encoded_;     // PutValue's field bytes
  std::string append_buf_;  // AppendRecord's record and end mark
  // The header's date bytes (year, month, day) as of stamp_second_.
  std::time_t stamp_second_ = -1;
  unsigned char stamp_[3] = {0, 0, 0};
};

// ---- whole-file operations ----

struct CreateOptions {
  // Code page mark written in byte 29.
  uint8_t codePage = DbfFile::kCodePage1252;
};

// Creates a new, empty table. Layout: Visual FoxPro (version 0x30, with the
// 263-byte backlink area) when no field is a memo; FoxPro 2 with memo
// (version 0xF5, memo fields M 10 holding ASCII block numbers, empty .fpt
// created beside it with the same base name) otherwise. Field types C (1 to
// 65535 wide; above 255 the high byte goes into the decimals byte), N and F
// (1-20, decimals < width), D (8), L (1), M (10). Names: 1-10 characters,
// letters, digits and "_", stored upper case, unique. Never overwrites:
// AlreadyExists when the table (or its memo file) exists.
Status CreateTable(const std::string& path, const std::vector<FieldSpec>& fields,
                   const CreateOptions& options = {});

// Removes every record (count 0, file truncated, memo file emptied). The
// table must be open exclusively for writing.
Status Zap(DbfFile& file);

// Removes the deleted records, keeping the order of the others. newRecno (if
// not null) receives, for each old record number n, newRecno[n-1] = its new
// number or 0 when it was removed, for the caller to rebuild indexes. With
// compactMemo the memo file is rewritten holding only the live memos. The
// table must be open exclusively for writing.
Status PackRecords(DbfFile& file, bool compactMemo = false, std::vector<uint32_t>* newRecno = nullptr);

// Writes the records of `src` chosen by `keep` (in record order; deleted
// records are never copied), or those listed in `recnos` in that order, to
// a new plain table at destPath that other programs read: version 0x03
// (0xF5 with a .fpt when there are memo fields), no index flag, same fields.
// Never overwrites (AlreadyExists).
Status CopyToPlainDbf(DbfFile& src, const std::string& destPath,
                      const std::function<bool(uint32_t recno)>& keep);
Status CopyToPlainDbf(DbfFile& src, const std::string& destPath, const std::vector<uint32_t>& recnos);

// Appends to `dest` every non-deleted record of `src` for which `keep`
// (null = all) returns true, matching fields by name: fields missing in the
// source stay blank, extra source fields are dropped, values are re-encoded
// to the destination's widths (text cut; a number that does not fit stops
// the copy with InvalidArgument naming record and field; the records appended
// before stay). Types that differ are converted through their text (N <-> C
// with point decimals, D <-> C as DTOS, L -> C "T"/"F"). The new record
// numbers are added to *appended when not null.
Status AppendFrom(DbfFile& dest, DbfFile& src,
                  const std::function<bool(const DbfFile& src, uint32_t recno, std::string_view record)>& keep,
                  std::vector<uint32_t>* appended = nullptr);

}  // namespace db
