/*
 * Drives DbfFile and CreateTable against real files: two stored FoxPro tables for reading, and
 * tables made in a TempDir for everything that writes. Written results are checked from outside
 * the object that wrote them, either through a second DbfFile on the same path or by reading the
 * raw bytes and comparing header offsets. The usual path is CreateTable, Open, BlankRecord,
 * PutValue into the buffer, then AppendRecord or WriteRecord, and ReadRecord with GetValue on the
 * way back. ASSERT guards the steps that later lines depend on, and EXPECT covers independent
 * facts. No table is shared between tests, so they can run in any order.
 */
#include "platform/db/dbf_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/db/storage_test_util.h"
#include "platform/testing/tempdir.h"

namespace dbf_file_test {

using db::DbfFile;
using db::FieldSpec;
using db::Status;
using testing_support::TempDir;

// No separator is added before "dbf/", so FixturesDir() has to return a path that already ends in
// one.
std::string Fixture(const std::string& name) { return testing_support::FixturesDir() + "dbf/" + name; }

// The layout several tests calculate with: a record is 1 + 10 + 9 + 8 + 1 + 300 = 329 bytes, and
// the header is 32 + 5 * 32 + 1 + 263 = 456 bytes, the 263 being the backlink area written for
// tables without memo. NOTE is wider than 255 on purpose, so its width does not fit in one byte.
std::vector<FieldSpec> SampleFields() {
  return {{"CODICE", 'C', 10, 0}, {"PREZZO", 'N', 9, 2}, {"DATA", 'D', 8, 0}, {"OK", 'L', 1, 0},
          {"NOTE", 'C', 300, 0}};
}

TEST(DbfFile, ReadsTheVisualFoxProFixture) {
  DbfFile t;
  // The braces fill OpenOptions in order, exclusive then readOnly, so {false, true} is a shared,
  // read-only open that leaves the stored fixture unchanged.
  ASSERT_TRUE(t.Open(Fixture("issue115.dbf"), {false, true}).ok()) << t.status().ToString();
  EXPECT_EQ(t.version(), 0x30);
  EXPECT_TRUE(t.has_structural_cdx());
  // 616 = 32 + 10 * 32 + 1 + 263: ten descriptors are on disk although nine fields are visible,
  // because the hidden one still takes its place in the header.
  EXPECT_EQ(t.header_length(), 616u);
  EXPECT_EQ(t.record_length(), 123u);
  EXPECT_EQ(t.RecordCount(), 9u);
  ASSERT_EQ(t.FieldCount(), 9);  // _NullFlags hidden
  EXPECT_EQ(t.Fields()[1].name, "DENUMIRE");
  EXPECT_EQ(t.Fields()[8].type, 'N');
  EXPECT_EQ(t.FieldIndex("denumire"), 1);
  EXPECT_EQ(t.FieldIndex("_NullFlags"), -1);
  EXPECT_EQ(t.FieldIndex("missing"), -1);
  EXPECT_FALSE(t.has_memo());
}

// Every field of a wide table is found by its name in any case; names that
// are not there, or only begin or end like one, are not.
TEST(DbfFile, FieldsAreFoundByNameInAnyCase) {
  TempDir dir;
  const std::string path = dir.file("wide.tdz");
  std::vector<FieldSpec> fields;
  // With the five names below this makes 75 fields, F0 to F69 first. Many share their first
  // characters, so a lookup that compares only part of a name or stops at the first hash match
  // would return a wrong position.
  for (int i = 0; i < 70; ++i) fields.push_back({"F" + std::to_string(i), 'C', 2, 0});
  for (const char* name : {"A", "AB", "ABC", "ABCDEFGHIJ", "A_1"}) fields.push_back({name, 'C', 1, 0});
  const Status created = db::CreateTable(path, fields);
  ASSERT_TRUE(created.ok()) << created.ToString();
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok());
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string lower = fields[i].name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(t.FieldIndex(fields[i].name), static_cast<int>(i)) << fields[i].name;
    EXPECT_EQ(t.FieldIndex(lower), static_cast<int>(i)) << lower;
  }
  // Near misses: F70 is one past the last, ABCD and ABCDEFGHI lie between existing lengths,
  // ABCDEFGHIJK is one character longer than a stored name, and "a_" is only the start of A_1. The
  // explicit length 3 keeps the zero byte in "F1\0"; without it the string would be plain "F1",
  // which does exist.
  for (const std::string& name : {std::string(), std::string("F70"), std::string("ABCD"), std::string("ABCDEFGHI"),
                                 std::string("ABCDEFGHIJK"), std::string("F1 "), std::string("F1\0", 3),
                                 std::string("a_"), std::string(40, 'A')}) {
    EXPECT_EQ(t.FieldIndex(name), -1) << "[" << name << "]";
  }
}

// Python's dbfread serves as an independent reader: both sides dump the whole table as text and
// the two dumps must be identical. The exit code is asserted first so that a failed script shows
// its own output instead of a confusing text difference.
TEST(DbfFile, FixturesReadAsDbfreadReadsThem) {
  for (const std::string name : {"issue115.dbf", "Foxpro2.dbf"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    DbfFile t;
    ASSERT_TRUE(t.Open(Fixture(name), {false, true}).ok()) << t.status().ToString();
    const storage_test::CommandResult py = storage_test::RunPython(dir, storage_test::kDbfreadDump, Fixture(name));
    ASSERT_EQ(py.exitCode, 0) << py.output;
    EXPECT_EQ(storage_test::DumpOurs(t), py.output);
  }
}

TEST(DbfFile, ReadsFoxPro2MemosAndTypes) {
  DbfFile t;
  ASSERT_TRUE(t.Open(Fixture("Foxpro2.dbf"), {false, true}).ok()) << t.status().ToString();
  EXPECT_EQ(t.version(), 0xF5);
  ASSERT_TRUE(t.has_memo());
  EXPECT_EQ(t.memo()->block_size(), 64u);
  EXPECT_EQ(t.RecordCount(), 3u);
  std::string rec;
  ASSERT_TRUE(t.ReadRecord(1, &rec).ok());
  db::Value v;
  ASSERT_TRUE(t.GetValue(rec, t.FieldIndex("NAME"), &v).ok());
  // Character values keep their padding: 5 letters and 15 blanks fill the field's 20 bytes.
  EXPECT_EQ(std::get<std::string>(v), "Groot" + std::string(15, ' '));
  ASSERT_TRUE(t.GetValue(rec, t.FieldIndex("BIRTHDAY"), &v).ok());
  EXPECT_EQ(std::get<rt::Date>(v), rt::Date::FromYmd(1960, 11, 1));
  ASSERT_TRUE(t.GetValue(rec, t.FieldIndex("MONEY"), &v).ok());
  EXPECT_DOUBLE_EQ(std::get<double>(v), 12.1235);
  ASSERT_TRUE(t.GetValue(rec, t.FieldIndex("BIO"), &v).ok());
  // rfind with start position 0 can only match at the very beginning, so this is a "starts with"
  // test on the memo text.
  EXPECT_EQ(std::get<std::string>(v).rfind("Groot (/", 0), 0u);
  // Record numbers are 1-based and the table holds 3, so 0 and 4 are the nearest invalid numbers
  // on either side.
  EXPECT_TRUE(t.ReadRecord(0, &rec).IsNotFound());
  EXPECT_TRUE(t.ReadRecord(4, &rec).IsNotFound());
}

TEST(DbfFile, OpenReportsWhyItFailed) {
  TempDir dir;
  // One object is used for all the failing opens, so a failed Open must leave it closed and ready
  // for another try, with status() replaced each time.
  DbfFile t;
  EXPECT_TRUE(t.Open(dir.file("none.tdz")).IsNotFound());
  EXPECT_TRUE(t.status().IsNotFound());
  EXPECT_FALSE(t.is_open());

  // Long enough for the 32 fixed header bytes but meaningless: the header length would read 0x7878
  // = 30840, far past the 100 bytes there are. The next file has only two bytes, so even the fixed
  // part is incomplete.
  testing_support::WriteFileBytes(dir.file("junk.tdz"), std::string(100, 'x'));
  EXPECT_TRUE(t.Open(dir.file("junk.tdz")).IsCorrupt());
  testing_support::WriteFileBytes(dir.file("short.tdz"), "\x30\x01");
  EXPECT_TRUE(t.Open(dir.file("short.tdz")).IsCorrupt());

  // A memo table without its memo file.
  ASSERT_TRUE(db::CreateTable(dir.file("m.tdz"), {{"T", 'M', 10, 0}}).ok());
  ASSERT_EQ(::unlink(dir.file("m.fpt").c_str()), 0);
  // A missing table gives NotFound too, so only the message tells the caller that the memo file is
  // what is absent.
  EXPECT_TRUE(t.Open(dir.file("m.tdz")).IsNotFound());
  EXPECT_NE(t.status().message().find("memo"), std::string::npos);
}

// Damaged copies of a good table: every one is reported or read within its
// bytes, never past them.
TEST(DbfFile, CorruptAndTruncatedFilesAreReported) {
  TempDir dir;
  const std::string path = dir.file("good.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  {
    DbfFile t;
    ASSERT_TRUE(t.Open(path).ok());
    for (int i = 0; i < 3; ++i) {
      std::string rec = t.BlankRecord();
      ASSERT_TRUE(t.PutValue(&rec, 0, std::string("R") + std::to_string(i)).ok());
      uint32_t n = 0;
      ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
    }
  }
  // The writer above has gone out of scope, so this copy is taken from a closed table. It has 456
  // + 3 * 329 + 1 = 1444 bytes, the last one being the end-of-file mark.
  const std::string good = testing_support::ReadFileBytes(path);
  DbfFile probe;
  ASSERT_TRUE(probe.Open(path).ok());
  const uint32_t headerLength = probe.header_length();
  const uint32_t recordLength = probe.record_length();
  probe.Close();

  // One damaged copy and what is expected of it: whether it opens at all and, only if it does, how
  // many records may be read.
  struct Damage {
    const char* what;
    std::string bytes;
    bool opens;
    uint32_t records;
  };
  // Overwrites bytes in place, so the file keeps its size and only the header's claims change.
  // Values containing zero bytes must be passed with an explicit length, or they would end at the
  // first zero.
  auto patched = [&](size_t at, std::string_view with) {
    std::string b = good;
    b.replace(at, with.size(), with);
    return b;
  };
  // Numbers are little-endian: the count at byte 4 becomes 0x7FFFFFFF, and the record length at
  // byte 10 becomes 5, less than the 329 the fields need. Records are limited by size: "last
  // record cut" leaves 456 + 658 + 5 bytes, which is two whole records. "descriptors cut" really
  // ends inside the backlink area, so the descriptors are complete and the header length of 456
  // against 446 bytes is what is wrong.
  const Damage cases[] = {
      {"header cut", good.substr(0, 40), false, 0},
      {"descriptors cut", good.substr(0, headerLength - 10), false, 0},
      {"last record cut", good.substr(0, headerLength + 2 * recordLength + 5), true, 2},
      {"no records at all", good.substr(0, headerLength), true, 0},
      {"count far too big", patched(4, std::string("\xFF\xFF\xFF\x7F", 4)), true, 3},
      {"header length 0", patched(8, std::string("\0\0", 2)), false, 0},
      {"header length past end", patched(8, std::string("\xFF\xFF", 2)), false, 0},
      {"record length 0", patched(10, std::string("\0\0", 2)), false, 0},
      {"record shorter than fields", patched(10, std::string("\x05\0", 2)), false, 0},
      {"field width 0", patched(32 + 16, std::string("\0", 1)), false, 0},
      {"unknown version", patched(0, "\x77"), false, 0},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = dir.file("bad.tdz");
    ASSERT_TRUE(testing_support::WriteFileBytes(p, c.bytes));
    // Declared inside the loop so that it is closed before the next case overwrites bad.tdz.
    DbfFile t;
    const Status s = t.Open(p, {false, true});
    if (!c.opens) {
      EXPECT_TRUE(s.IsCorrupt()) << s.ToString();
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(t.RecordCount(), c.records);
    EXPECT_TRUE(t.truncated());  // every damaged file claims more records than it holds
    std::string rec;
    for (uint32_t r = 1; r <= c.records; ++r) EXPECT_TRUE(t.ReadRecord(r, &rec).ok());
    // For "last record cut" this is record 3, which the header counts and of which 5 bytes exist:
    // a partial record is refused, not returned short.
    EXPECT_TRUE(t.ReadRecord(c.records + 1, &rec).IsNotFound());
  }
}

TEST(DbfFile, LongCharacterFieldKeepsTheHighByteInTheDecimals) {
  TempDir dir;
  const std::string path = dir.file("long.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  const std::string bytes = testing_support::ReadFileBytes(path);
  // 32 bytes of fixed header and four descriptors of 32 bytes come first, so NOTE's descriptor
  // starts at byte 160. Within a descriptor the type is at 11, the width at 16 and the decimals at
  // 17.
  const size_t note = 32 + 32 * 4;  // fifth descriptor
  EXPECT_EQ(bytes.substr(note, 4), "NOTE");
  EXPECT_EQ(bytes[note + 11], 'C');
  // 300 = 1 * 256 + 44: the low byte goes into the width and the high byte into the decimals. On
  // reading, the two are joined again and dec is reported as 0.
  EXPECT_EQ(static_cast<unsigned char>(bytes[note + 16]), 44);
  EXPECT_EQ(static_cast<unsigned char>(bytes[note + 17]), 1);
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok());
  EXPECT_EQ(t.Fields()[4].len, 300);
  EXPECT_EQ(t.Fields()[4].dec, 0);
  EXPECT_EQ(t.record_length(), 1u + 10 + 9 + 8 + 1 + 300);
}

TEST(DbfFile, AppendWriteDeleteRecall) {
  TempDir dir;
  const std::string path = dir.file("t.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  DbfFile a;
  DbfFile b;
  ASSERT_TRUE(a.Open(path).ok());
  ASSERT_TRUE(b.Open(path).ok());  // a second object, like another workstation
  EXPECT_EQ(b.RecordCount(), 0u);

  std::string rec = a.BlankRecord();
  ASSERT_TRUE(a.PutValue(&rec, a.FieldIndex("codice"), std::string("A1")).ok());
  ASSERT_TRUE(a.PutValue(&rec, a.FieldIndex("prezzo"), 12.345).ok());
  ASSERT_TRUE(a.PutValue(&rec, a.FieldIndex("data"), rt::Date::FromYmd(2024, 12, 31)).ok());
  ASSERT_TRUE(a.PutValue(&rec, a.FieldIndex("ok"), true).ok());
  // 1e7 with two decimals is "10000000.00", 11 characters for a width of 9. The 12.35 read back
  // further down shows that the refused value left the earlier one in the buffer.
  EXPECT_TRUE(a.PutValue(&rec, a.FieldIndex("prezzo"), 1e7).IsInvalidArgument());  // record untouched
  uint32_t n1 = 0;
  uint32_t n2 = 0;
  ASSERT_TRUE(a.AppendRecord(rec, &n1).ok());
  // b last saw a count of 0. It still gets number 2, because the append reads the count again from
  // disk under the structure lock; a remembered count would overwrite a's record.
  ASSERT_TRUE(b.AppendRecord(b.BlankRecord(), &n2).ok());
  EXPECT_EQ(n1, 1u);
  EXPECT_EQ(n2, 2u);
  EXPECT_EQ(a.RecordCount(), 2u);  // sees b's append
  EXPECT_FALSE(a.truncated());

  std::string got;
  ASSERT_TRUE(b.ReadRecord(1, &got).ok());
  db::Value v;
  ASSERT_TRUE(b.GetValue(got, 1, &v).ok());
  // 12.345 was rounded to the field's two decimals when it was stored.
  EXPECT_DOUBLE_EQ(std::get<double>(v), 12.35);
  ASSERT_TRUE(b.GetValue(got, 2, &v).ok());
  EXPECT_EQ(std::get<rt::Date>(v), rt::Date::FromYmd(2024, 12, 31));

  ASSERT_TRUE(b.PutValue(&got, 0, std::string("B1")).ok());
  ASSERT_TRUE(b.WriteRecord(1, got).ok());
  // Changes the flag byte alone: b's "B1", written through the other object just before, must
  // still be there afterwards, and recalling the record needs no rewrite of its fields.
  ASSERT_TRUE(a.SetDeleted(1, true).ok());
  ASSERT_TRUE(b.ReadRecord(1, &got).ok());
  EXPECT_TRUE(DbfFile::IsDeleted(got));
  ASSERT_TRUE(b.GetValue(got, 0, &v).ok());
  EXPECT_EQ(std::get<std::string>(v), "B1        ");
  ASSERT_TRUE(b.SetDeleted(1, false).ok());
  ASSERT_TRUE(a.ReadRecord(1, &got).ok());
  EXPECT_FALSE(DbfFile::IsDeleted(got));
  // got has the right size here, so the number is what is refused: WriteRecord never extends the
  // table. The next line is the reverse, a valid number with a buffer of the wrong size.
  EXPECT_TRUE(a.WriteRecord(3, got).IsNotFound());
  EXPECT_TRUE(a.WriteRecord(1, "short").IsInvalidArgument());

  // Header: count, date of last update, end-of-file mark.
  const std::string bytes = testing_support::ReadFileBytes(path);
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 2);
  const rt::Date today = rt::Date::Today();
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), today.Year() % 100);  // Visual FoxPro's year byte
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), today.Month());
  // 456 + 2 * 329 + 1 = 1115: a single end mark, since the second record was written over the mark
  // left by the first.
  EXPECT_EQ(bytes.size(), a.header_length() + 2 * a.record_length() + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST(DbfFile, ReadOnlyRefusesWrites) {
  TempDir dir;
  const std::string path = dir.file("t.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  DbfFile t;
  ASSERT_TRUE(t.Open(path, {false, true}).ok());
  uint32_t n = 0;
  std::string rec = t.BlankRecord();
  EXPECT_TRUE(t.AppendRecord(rec, &n).IsNotSupported());
  // PutValue is refused as well, even for a character field where only the caller's buffer would
  // change.
  EXPECT_TRUE(t.PutValue(&rec, 0, std::string("x")).IsNotSupported());
}

// Each object opens its own descriptors and owns its locks, which lets one process play both sides
// here.
TEST(DbfFile, ExclusiveAndSharedOpensExcludeEachOther) {
  TempDir dir;
  const std::string path = dir.file("t.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  DbfFile shared;
  ASSERT_TRUE(shared.Open(path).ok());
  DbfFile ex;
  EXPECT_TRUE(ex.Open(path, {true, false}).IsLocked());
  EXPECT_NE(ex.status().message().find("in use"), std::string::npos);
  DbfFile shared2;
  EXPECT_TRUE(shared2.Open(path).ok());
  // Both shared openers have to go: a single remaining read lock on the open marker would still
  // keep the exclusive open out.
  shared.Close();
  shared2.Close();
  ASSERT_TRUE(ex.Open(path, {true, false}).ok());
  EXPECT_TRUE(shared.Open(path).IsLocked());
  EXPECT_NE(shared.status().message().find("exclusively"), std::string::npos);
  ex.Close();
  EXPECT_TRUE(shared.Open(path).ok());
}

TEST(DbfFile, CreateRefusesBadStructuresAndExistingFiles) {
  TempDir dir;
  const std::string path = dir.file("t.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  const std::string before = testing_support::ReadFileBytes(path);
  EXPECT_TRUE(db::CreateTable(path, {{"X", 'C', 1, 0}}).IsAlreadyExists());
  // A name that differs only in case counts as the existing table.
  EXPECT_TRUE(db::CreateTable(dir.file("T.TDZ"), {{"X", 'C', 1, 0}}).IsAlreadyExists());
  EXPECT_EQ(testing_support::ReadFileBytes(path), before);

  // A memo file alone is enough to refuse the table. It must survive unchanged, and no table
  // contents may be left beside it.
  testing_support::WriteFileBytes(dir.file("memo.fpt"), "keep me");
  EXPECT_TRUE(db::CreateTable(dir.file("memo.tdz"), {{"M", 'M', 10, 0}}).IsAlreadyExists());
  EXPECT_EQ(testing_support::ReadFileBytes(dir.file("memo.fpt")), "keep me");
  EXPECT_TRUE(testing_support::ReadFileBytes(dir.file("memo.tdz")).empty());

  // Each entry breaks one rule, for example a name of 11 characters, N wider than 20, decimals not
  // below the width, D other than 8, or two names that become equal in upper case.
  const std::vector<std::vector<FieldSpec>> bad = {
      {},
      {{"", 'C', 1, 0}},
      {{"TOOLONGNAME", 'C', 1, 0}},
      {{"A B", 'C', 1, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 21, 0}},
      {{"A", 'N', 5, 5}},
      {{"A", 'D', 10, 0}},
      {{"A", 'X', 1, 0}},
      {{"A", 'C', 1, 0}, {"a", 'C', 1, 0}},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    // A separate path for each case, so a file left by one could not turn the next answer into
    // AlreadyExists.
    EXPECT_TRUE(db::CreateTable(dir.file("bad" + std::to_string(i) + ".tdz"), bad[i]).IsInvalidArgument()) << i;
  }
}

TEST(DbfFile, MemoFieldsStoreTextInTheMemoFile) {
  TempDir dir;
  const std::string path = dir.file("m.tdz");
  ASSERT_TRUE(db::CreateTable(path, {{"ID", 'C', 4, 0}, {"DEXT", 'M', 10, 0}}).ok());
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok());
  EXPECT_EQ(t.version(), 0xF5);
  ASSERT_TRUE(t.has_memo());
  std::string rec = t.BlankRecord();
  const std::string text = "Riga uno\r\nRiga due: 10 € – però\r\n😀";
  ASSERT_TRUE(t.PutValue(&rec, 1, text).ok());
  uint32_t n = 0;
  ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
  std::string got;
  ASSERT_TRUE(t.ReadRecord(n, &got).ok());
  db::Value v;
  ASSERT_TRUE(t.GetValue(got, 1, &v).ok());
  // Memo text is stored in the table's code page, 1252, which has €, – and ò but no emoji: the
  // four UTF-8 bytes of the emoji come back as one "?".
  EXPECT_EQ(std::get<std::string>(v), "Riga uno\r\nRiga due: 10 € – però\r\n?");
  // An empty Value clears the memo in this buffer only; the record on disk keeps its text, as got
  // is not written back.
  ASSERT_TRUE(t.PutValue(&got, 1, db::Value()).ok());
  ASSERT_TRUE(t.GetValue(got, 1, &v).ok());
  EXPECT_EQ(std::get<std::string>(v), "");
}

// Variable-length fields of Visual FoxPro keep their length in the hidden
// null-flag bits: their bytes alone are never handed out as the value.
TEST(DbfFile, VariableLengthFieldsAreNotSupported) {
  TempDir dir;
  const std::string path = dir.file("var.dbf");
  ASSERT_TRUE(db::CreateTable(path, {{"NAME", 'C', 6, 0}, {"VAR", 'C', 10, 0}}).ok());
  for (const char type : {'V', 'Q', 'W'}) {
    SCOPED_TRACE(type);
    std::string bytes = testing_support::ReadFileBytes(path);
    // Byte 75 of the file: the 32-byte header, the first descriptor, then 11. Each pass replaces
    // the type left by the one before, and nothing else in the file changes.
    bytes[32 + 32 + 11] = type;  // the second field descriptor's type
    ASSERT_TRUE(testing_support::WriteFileBytes(path, bytes));
    DbfFile t;
    ASSERT_TRUE(t.Open(path).ok()) << t.status().ToString();
    std::string rec = t.BlankRecord();
    // The length 10 is given explicitly because the bytes contain zeros; it also keeps the record
    // at its full length.
    rec.replace(static_cast<size_t>(t.FieldOffset(1)), 10, "abc\0\0\0\0\0\0\x03", 10);
    db::Value v;
    EXPECT_TRUE(t.GetValue(rec, 1, &v).IsNotSupported());
    // After the refusal the value is an empty string, so a caller that ignores the status does not
    // receive the raw bytes. The ordinary field beside it stays readable.
    EXPECT_EQ(std::get<std::string>(v), "");
    EXPECT_FALSE(t.PutValue(&rec, 1, std::string("x")).ok());
    ASSERT_TRUE(t.GetValue(rec, 0, &v).ok());
  }
}

TEST(DbfFile, StructuralCdxFlag) {
  TempDir dir;
  const std::string path = dir.file("t.tdz");
  ASSERT_TRUE(db::CreateTable(path, SampleFields()).ok());
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok());
  EXPECT_FALSE(t.has_structural_cdx());
  ASSERT_TRUE(t.SetStructuralCdxFlag(true).ok());
  DbfFile u;
  // A fresh object parses the header from disk, so the flag is shown to be stored and not merely
  // remembered by t. The code page mark sits in the very next byte, 29, and must survive the write
  // to byte 28.
  ASSERT_TRUE(u.Open(path).ok());
  EXPECT_TRUE(u.has_structural_cdx());
  EXPECT_EQ(u.code_page(), 0x03);
}

}  // namespace dbf_file_test
