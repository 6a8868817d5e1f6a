#include <gtest/gtest.h>

#include "platform/db/dbf_file.h"
#include "platform/db/storage_test_util.h"
#include "platform/testing/tempdir.h"

namespace dbf_ops_test {

using db::DbfFile;
using db::FieldSpec;
using db::Value;
using testing_support::TempDir;

// A table with a code, an amount and a memo; rows "R1".."Rn" with amount
// i * 1.5 and memo "memo i"; the rows in `deleted` marked deleted.
void MakeTable(const std::string& path, int n, const std::vector<int>& deleted) {
  ASSERT_TRUE(db::CreateTable(path, {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 8, 2}, {"DEXT", 'M', 10, 0}}).ok());
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok());
  for (int i = 1; i <= n; ++i) {
    std::string rec = t.BlankRecord();
    ASSERT_TRUE(t.PutValue(&rec, 0, "R" + std::to_string(i)).ok());
    ASSERT_TRUE(t.PutValue(&rec, 1, i * 1.5).ok());
    ASSERT_TRUE(t.PutValue(&rec, 2, "memo " + std::to_string(i)).ok());
    uint32_t r = 0;
    ASSERT_TRUE(t.AppendRecord(rec, &r).ok());
  }
  for (const int d : deleted) ASSERT_TRUE(t.SetDeleted(static_cast<uint32_t>(d), true).ok());
}

std::string Field(DbfFile& t, uint32_t recno, const std::string& name) {
  std::string rec;
  if (!t.ReadRecord(recno, &rec).ok()) return "<no record>";
  Value v;
  if (!t.GetValue(rec, t.FieldIndex(name), &v).ok()) return "<bad value>";
  if (const auto* s = std::get_if<std::string>(&v)) return rt::RTrim(*s);
  if (const auto* d = std::get_if<double>(&v)) return rt::FormatFixed(*d, 2);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  return rt::DTOS(std::get<rt::Date>(v));
}

TEST(DbfOps, ZapNeedsExclusiveUseAndEmptiesTableAndMemo) {
  TempDir dir;
  const std::string path = dir.file("z.tdz");
  MakeTable(path, 5, {});
  DbfFile shared;
  ASSERT_TRUE(shared.Open(path).ok());
  EXPECT_TRUE(db::Zap(shared).IsLocked());
  shared.Close();
  DbfFile t;
  ASSERT_TRUE(t.Open(path, {true, false}).ok());
  ASSERT_TRUE(db::Zap(t).ok());
  EXPECT_EQ(t.RecordCount(), 0u);
  EXPECT_EQ(testing_support::ReadFileBytes(path).size(), t.header_length() + 1);
  EXPECT_EQ(testing_support::ReadFileBytes(dir.file("z.fpt")).size(), 512u);
  std::string rec = t.BlankRecord();
  ASSERT_TRUE(t.PutValue(&rec, 2, std::string("after zap")).ok());
  uint32_t n = 0;
  ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(Field(t, 1, "DEXT"), "after zap");
}

TEST(DbfOps, PackRemovesDeletedRecordsAndMapsNumbers) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact);
    TempDir dir;
    const std::string path = dir.file("p.tdz");
    MakeTable(path, 6, {1, 4, 5});
    const size_t memoBefore = testing_support::ReadFileBytes(dir.file("p.fpt")).size();
    DbfFile t;
    ASSERT_TRUE(t.Open(path, {true, false}).ok());
    std::vector<uint32_t> map;
    ASSERT_TRUE(db::PackRecords(t, compact, &map).ok());
    EXPECT_EQ(map, (std::vector<uint32_t>{0, 1, 2, 0, 0, 3}));
    ASSERT_EQ(t.RecordCount(), 3u);
    const char* codes[] = {"R2", "R3", "R6"};
    for (uint32_t r = 1; r <= 3; ++r) {
      EXPECT_EQ(Field(t, r, "CODE"), codes[r - 1]);
      EXPECT_EQ(Field(t, r, "DEXT"), "memo " + std::string(codes[r - 1]).substr(1));
    }
    EXPECT_EQ(testing_support::ReadFileBytes(path).size(), t.header_length() + 3 * t.record_length() + 1);
    const size_t memoAfter = testing_support::ReadFileBytes(dir.file("p.fpt")).size();
    EXPECT_EQ(memoAfter < memoBefore, compact);
    // The table keeps working after the pack, memo included.
    std::string rec = t.BlankRecord();
    ASSERT_TRUE(t.PutValue(&rec, 2, std::string("new")).ok());
    uint32_t n = 0;
    ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
    EXPECT_EQ(Field(t, 4, "DEXT"), "new");
    EXPECT_EQ(Field(t, 3, "DEXT"), "memo 6");
  }
}

TEST(DbfOps, CopyToPlainDbfReadableByOthers) {
  TempDir dir;
  const std::string path = dir.file("src.tdz");
  MakeTable(path, 4, {2});
  DbfFile src;
  ASSERT_TRUE(src.Open(path).ok());
  ASSERT_TRUE(src.SetStructuralCdxFlag(true).ok());

  const std::string out = dir.file("Listino_20240101.DBF");
  ASSERT_TRUE(db::CopyToPlainDbf(src, out, [](uint32_t r) { return r != 4; }).ok());
  DbfFile copy;
  ASSERT_TRUE(copy.Open(out).ok());
  EXPECT_FALSE(copy.has_structural_cdx());
  EXPECT_EQ(copy.version(), 0xF5);
  EXPECT_EQ(copy.RecordCount(), 2u);  // 1 and 3: 2 deleted, 4 filtered out
  EXPECT_EQ(Field(copy, 2, "CODE"), "R3");
  EXPECT_EQ(Field(copy, 2, "DEXT"), "memo 3");
  const auto py = storage_test::RunPython(dir, storage_test::kDbfreadDump, out);
  ASSERT_EQ(py.exitCode, 0) << py.output;
  EXPECT_EQ(py.output, storage_test::DumpOurs(copy));

  // In a given order; never over an existing file.
  ASSERT_TRUE(db::CopyToPlainDbf(src, dir.file("ordered.dbf"), std::vector<uint32_t>{3, 1}).ok());
  DbfFile ordered;
  ASSERT_TRUE(ordered.Open(dir.file("ordered.dbf")).ok());
  EXPECT_EQ(Field(ordered, 1, "CODE"), "R3");
  EXPECT_EQ(Field(ordered, 2, "CODE"), "R1");
  EXPECT_TRUE(db::CopyToPlainDbf(src, out, [](uint32_t) { return true; }).IsAlreadyExists());
  EXPECT_EQ(copy.RecordCount(), 2u);

  // Without memo fields: dBASE III version byte.
  const std::string plain = dir.file("plain.tdz");
  ASSERT_TRUE(db::CreateTable(plain, {{"A", 'C', 3, 0}}).ok());
  DbfFile p;
  ASSERT_TRUE(p.Open(plain).ok());
  ASSERT_TRUE(db::CopyToPlainDbf(p, dir.file("plain.dbf"), nullptr).ok());
  EXPECT_EQ(testing_support::ReadFileBytes(dir.file("plain.dbf"))[0], '\x03');
}

TEST(DbfOps, AppendFromMatchesFieldsByName) {
  TempDir dir;
  const std::string srcPath = dir.file("old.tdz");
  MakeTable(srcPath, 4, {3});
  const std::string destPath = dir.file("new.tdz");
  // CODE narrower, AMOUNT as text, DEXT kept, NEWFIELD not in the source.
  ASSERT_TRUE(db::CreateTable(destPath, {{"NEWFIELD", 'L', 1, 0},
                                         {"code", 'C', 2, 0},
                                         {"AMOUNT", 'C', 10, 0},
                                         {"DEXT", 'M', 10, 0}})
                  .ok());
  DbfFile src;
  DbfFile dest;
  ASSERT_TRUE(src.Open(srcPath).ok());
  ASSERT_TRUE(dest.Open(destPath).ok());
  std::vector<uint32_t> added;
  ASSERT_TRUE(db::AppendFrom(dest, src,
                             [](const DbfFile& from, uint32_t, std::string_view rec) {
                               Value v;
                               from.GetValue(rec, from.FieldIndex("CODE"), &v);
                               return rt::RTrim(std::get<std::string>(v)) != "R2";
                             },
                             &added)
                  .ok());
  EXPECT_EQ(added, (std::vector<uint32_t>{1, 2}));  // R1, R4 (R2 refused, R3 deleted)
  EXPECT_EQ(Field(dest, 2, "CODE"), "R4");
  EXPECT_EQ(Field(dest, 2, "AMOUNT"), "6.00");
  EXPECT_EQ(Field(dest, 2, "DEXT"), "memo 4");
  EXPECT_EQ(Field(dest, 2, "NEWFIELD"), "F");

  // Back the other way: text to number, and a number that does not fit stops the copy.
  const std::string narrow = dir.file("narrow.tdz");
  ASSERT_TRUE(db::CreateTable(narrow, {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 4, 2}}).ok());
  const std::string bigPath = dir.file("big.tdz");
  MakeTable(bigPath, 8, {});  // amounts 1.50 .. 12.00: the 7th, 10.50, exceeds N 4.2
  DbfFile big;
  ASSERT_TRUE(big.Open(bigPath).ok());
  DbfFile n;
  ASSERT_TRUE(n.Open(narrow).ok());
  const db::Status s = db::AppendFrom(n, big, nullptr);
  EXPECT_TRUE(s.IsInvalidArgument());
  EXPECT_NE(s.message().find("record 7, field AMOUNT"), std::string::npos) << s.message();
  EXPECT_EQ(n.RecordCount(), 6u);
  EXPECT_EQ(Field(n, 1, "AMOUNT"), "1.50");
}

// Same-named fields of different types are converted through their text.
TEST(DbfOps, AppendFromConvertsBetweenTypes) {
  TempDir dir;
  const std::string srcPath = dir.file("src.tdz");
  ASSERT_TRUE(db::CreateTable(srcPath, {{"QTY", 'C', 8, 0}, {"DAY", 'C', 8, 0}, {"FLAG", 'C', 1, 0},
                                        {"CODE", 'N', 5, 0}, {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}})
                  .ok());
  DbfFile src;
  ASSERT_TRUE(src.Open(srcPath).ok());
  std::string rec = src.BlankRecord();
  const std::vector<Value> values = {std::string("12.345"), std::string("20240229"), std::string("T"),
                                     41.0,                  rt::Date::FromYmd(2023, 5, 6), true};
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(src.PutValue(&rec, i, values[i]).ok());
  uint32_t n = 0;
  ASSERT_TRUE(src.AppendRecord(rec, &n).ok());

  const std::string destPath = dir.file("dest.tdz");
  ASSERT_TRUE(db::CreateTable(destPath, {{"QTY", 'N', 8, 2}, {"DAY", 'D', 8, 0}, {"FLAG", 'L', 1, 0},
                                         {"CODE", 'C', 5, 0}, {"WHEN", 'C', 8, 0}, {"OK", 'C', 1, 0}})
                  .ok());
  DbfFile dest;
  ASSERT_TRUE(dest.Open(destPath).ok());
  ASSERT_TRUE(db::AppendFrom(dest, src, nullptr).ok());
  const std::pair<const char*, const char*> expected[] = {{"QTY", "12.35"}, {"DAY", "20240229"}, {"FLAG", "T"},
                                                          {"CODE", "41"},   {"WHEN", "20230506"}, {"OK", "T"}};
  for (const auto& [field, text] : expected) EXPECT_EQ(Field(dest, 1, field), text) << field;
}

}  // namespace dbf_ops_test
