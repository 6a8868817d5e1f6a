// Our tables against the other readers and writers installed from Debian:
// python3-dbfread and python3-dbf must read what we write, field by field,
// memos included, and we must read what python3-dbf writes.
#include <gtest/gtest.h>

#include "platform/db/dbf_file.h"
#include "platform/db/storage_test_util.h"
#include "platform/testing/tempdir.h"

namespace dbf_interop_test {

using db::DbfFile;
using db::FieldSpec;
using db::Value;
using storage_test::RunPython;
using testing_support::TempDir;

// Fills a new table with rows of varied values: Windows-1252 letters, a
// character the code page lacks, negative and rounded numbers, empty dates,
// both logicals, memos with CR LF, a deleted row.
void Fill(DbfFile& t) {
  const std::vector<std::vector<Value>> rows = {
      {std::string("Caffè € n° 1"), 12.5, rt::Date::FromYmd(2024, 2, 29), true, std::string("riga\r\nè però – ok")},
      {std::string(""), 0.0, rt::Date(), false, std::string("")},
      {std::string("deleted"), 1.0, rt::Date::FromYmd(2000, 1, 1), true, std::string("gone")},
      {std::string("x😀y"), -3.255, rt::Date::FromYmd(1957, 1, 1), false, std::string(5000, 'z')},
      {std::string(40, 'w'), 1234567.891, rt::Date::FromYmd(9999, 12, 31), true, std::string("ç")},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string rec = t.BlankRecord();
    for (int i = 0; i < t.FieldCount() && i < static_cast<int>(rows[r].size()); ++i) {
      ASSERT_TRUE(t.PutValue(&rec, i, rows[r][i]).ok()) << r << " " << i;
    }
    uint32_t n = 0;
    ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
    if (r == 2) {
      ASSERT_TRUE(t.SetDeleted(n, true).ok());
    }
  }
}

TEST(DbfInterop, TablesWeWriteReadIdenticallyInBothPeers) {
  const std::vector<std::pair<std::string, std::vector<FieldSpec>>> layouts = {
      {"plain", {{"NAME", 'C', 30, 0}, {"PRICE", 'N', 12, 3}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}}},
      {"memo",
       {{"NAME", 'C', 30, 0}, {"PRICE", 'N', 12, 3}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"DEXT", 'M', 10, 0}}},
  };
  for (const auto& [name, fields] : layouts) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir.file(name + ".dbf");
    ASSERT_TRUE(db::CreateTable(path, fields).ok());
    DbfFile t;
    ASSERT_TRUE(t.Open(path).ok());
    Fill(t);
    const std::string ours = storage_test::DumpOurs(t);
    EXPECT_EQ(std::count(ours.begin(), ours.end(), '\n'), 4);
    const auto a = RunPython(dir, storage_test::kDbfreadDump, path);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    EXPECT_EQ(a.output, ours);
    const auto b = RunPython(dir, storage_test::kPythonDbfDump, path);
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_EQ(b.output, ours);
  }
}

// The long C convention: dbfread reads the width from both bytes.
TEST(DbfInterop, LongCharacterFieldReadByDbfread) {
  TempDir dir;
  const std::string path = dir.file("long.dbf");
  ASSERT_TRUE(db::CreateTable(path, {{"ID", 'C', 3, 0}, {"NOTE", 'C', 300, 0}}).ok());
  DbfFile t;
  ASSERT_TRUE(t.Open(path).ok());
  std::string rec = t.BlankRecord();
  ASSERT_TRUE(t.PutValue(&rec, 0, std::string("a")).ok());
  ASSERT_TRUE(t.PutValue(&rec, 1, std::string(299, 'n') + "Z").ok());
  uint32_t n = 0;
  ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
  const auto a = RunPython(dir, R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
print([(f.name, f.length) for f in t.fields])
for r in t:
    print(len(r['NOTE']), r['NOTE'][-1])
)PY", path);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  EXPECT_EQ(a.output, "[('ID', 3), ('NOTE', 300)]\n300 Z\n");
}

// Tables marked with another code page (DOS 437 and 850, Windows-1250) are
// read and written in it: dbfread, which honours the mark, reads what we
// wrote as we read it, and the bytes are those of the code page.
TEST(DbfInterop, TablesMarkedWithAnotherCodePage) {
  struct Case {
    uint8_t mark;
    std::string text;
    std::string bytes;  // the text in the table's code page
  };
  const Case cases[] = {
      {0x01, "Perché ü", "Perch\x82 \x81"},
      {0x02, "Città è ø", "Citt\x85 \x8A \x9B"},
      {0xC8, "Łódź ő", "\xA3\xF3" "d\x9F \xF5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mark));
    TempDir dir;
    const std::string path = dir.file("cp.dbf");
    db::CreateOptions options;
    options.codePage = c.mark;
    ASSERT_TRUE(db::CreateTable(path, {{"NAME", 'C', 12, 0}, {"NOTE", 'M', 10, 0}}, options).ok());
    DbfFile t;
    ASSERT_TRUE(t.Open(path).ok());
    std::string rec = t.BlankRecord();
    ASSERT_TRUE(t.PutValue(&rec, 0, c.text).ok());
    ASSERT_TRUE(t.PutValue(&rec, 1, c.text).ok());
    EXPECT_EQ(rec.substr(1, c.bytes.size()), c.bytes);
    uint32_t n = 0;
    ASSERT_TRUE(t.AppendRecord(rec, &n).ok());
    Value v;
    ASSERT_TRUE(t.GetValue(rec, 0, &v).ok());
    EXPECT_EQ(rt::RTrim(std::get<std::string>(v)), c.text);
    ASSERT_TRUE(t.GetValue(rec, 1, &v).ok());
    EXPECT_EQ(std::get<std::string>(v), c.text);
    const auto a = RunPython(dir, R"PY(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1]):
    print(r['NAME'].rstrip(' ') + '|' + r['NOTE'])
)PY", path);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    EXPECT_EQ(a.output, c.text + "|" + c.text + "\n");
  }
}

// Tables written by python3-dbf in its three layouts: dBASE III, FoxPro 2
// and Visual FoxPro (4-byte binary memo pointers).
TEST(DbfInterop, TablesWrittenByPythonDbfReadCorrectly) {
  TempDir dir;
  const auto made = RunPython(dir, R"PY(
import sys, dbf, datetime
folder = sys.argv[1]
for kind in ['db3', 'fp', 'vfp']:
    spec = 'NAME C(20); PRICE N(9,2); DAY D; OK L'
    if kind != 'db3':
        spec += '; NOTE M'
    t = dbf.Table(folder + 't_' + kind + '.dbf', spec, dbf_type=kind, codepage='cp1252')
    t.open(dbf.READ_WRITE)
    rows = [('Caffè € ç', 12.5, datetime.date(2024, 2, 29), True, 'memo\r\nline è'),
            ('', 0, None, False, ''),
            ('gone', 1, None, True, 'x'),
            ('x' * 20, -3.25, datetime.date(1957, 1, 1), None, 'z' * 200)]
    for row in rows:
        t.append(row if kind != 'db3' else row[:4])
    dbf.delete(t[2])
    t.close()
t = dbf.Table(folder + 't_db3m.dbf', 'NAME C(5); NOTE M', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('a', 'dbt memo'))
t.close()
)PY", dir.path());
  ASSERT_EQ(made.exitCode, 0) << made.output;
  DbfFile dbt;
  EXPECT_TRUE(dbt.Open(dir.file("t_db3m.dbf")).IsNotSupported()) << dbt.status().ToString();
  for (const std::string kind : {"db3", "fp", "vfp"}) {
    SCOPED_TRACE(kind);
    const std::string path = dir.file("t_" + kind + ".dbf");
    DbfFile t;
    ASSERT_TRUE(t.Open(path).ok()) << t.status().ToString();
    EXPECT_EQ(t.RecordCount(), 4u);
    const std::string ours = storage_test::DumpOurs(t);
    const auto b = RunPython(dir, storage_test::kPythonDbfDump, path);
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_EQ(ours, b.output);
    std::string rec;
    ASSERT_TRUE(t.ReadRecord(1, &rec).ok());
    Value v;
    ASSERT_TRUE(t.GetValue(rec, 0, &v).ok());
    EXPECT_EQ(std::get<std::string>(v), "Caffè € ç" + std::string(11, ' '));
    if (kind != "db3") {
      ASSERT_TRUE(t.GetValue(rec, 4, &v).ok());
      EXPECT_EQ(std::get<std::string>(v), "memo\r\nline è");
      // Our append into the foreign layout reads back in python3-dbf.
      std::string added = t.BlankRecord();
      ASSERT_TRUE(t.PutValue(&added, 0, std::string("nostro")).ok());
      ASSERT_TRUE(t.PutValue(&added, 4, std::string("scritto da noi\r\n€")).ok());
      uint32_t n = 0;
      ASSERT_TRUE(t.AppendRecord(added, &n).ok());
      const auto c = RunPython(dir, storage_test::kPythonDbfDump, path);
      ASSERT_EQ(c.exitCode, 0) << c.output;
      EXPECT_EQ(storage_test::DumpOurs(t), c.output);
    }
  }
}

}  // namespace dbf_interop_test
