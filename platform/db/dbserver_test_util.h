// Test helpers for the table cursor: a small table with known rows and tags,
// and a walk that lists the record numbers a cursor visits.
#ifndef ZUBO_PLATFORM_DB_DBSERVER_TEST_UTIL_H_
#define ZUBO_PLATFORM_DB_DBSERVER_TEST_UTIL_H_

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {

// One row of the sample table.
struct Row {
  std::string code;
  std::string name;
  double qty;
  std::string causale;
};

// The sample rows; record n is kRows[n-1].
inline const std::vector<Row>& SampleRows() {
  static const std::vector<Row> rows = {
      {"AB", "Rossi", 5, "BVF"},      // 1
      {"ABC", "Bianchi", 10, "AVX"},  // 2
      {"B", "Verdi", 2.5, "BVF"},     // 3
      {"AB", "Neri", 7, "BVD"},       // 4
      {"BVF01", "Gialli", 7, "SVA"},  // 5
      {"BVD", "Blu", 1, "BVF"},       // 6
      {"--X", "Viola", 3, "BAS"},     // 7
      {"C", "Rosa", 12, "BVF"},       // 8
  };
  return rows;
}

// Fields: CODE C 6, NAME C 12, QTY N 8.2, CAUSALE C 3, DT D, OK L, NOTE M.
inline std::vector<FieldSpec> SampleFields() {
  return {{"CODE", 'C', 6, 0},    {"NAME", 'C', 12, 0}, {"QTY", 'N', 8, 2},
          {"CAUSALE", 'C', 3, 0}, {"DT", 'D', 8, 0},    {"OK", 'L', 1, 0},
          {"NOTE", 'M', 10, 0}};
}

// Tags, in this order: 1 NAME Upper(NAME), 2 QTY (numeric), 3 CODE,
// 4 DCODE (CODE descending), 5 CAUS CAUSALE+CODE.
inline void AddSampleTags(DbServer& t) {
  const std::vector<OrderSpec> specs = {
      {"NAME", "Upper(NAME)", "", false, "", {}, 10},
      {"QTY", "QTY", "", false, "", {}, 10},
      {"CODE", "CODE", "", false, "", {}, 10},
      {"DCODE", "CODE", "", true, "", {}, 10},
      {"CAUS", "CAUSALE+CODE", "", false, "", {}, 10},
  };
  for (const auto& spec : specs) ASSERT_TRUE(t.CreateOrder(spec)) << t.Status().ToString();
}

inline void AppendRow(DbServer& t, const Row& r) {
  ASSERT_TRUE(t.Append()) << t.Status().ToString();
  ASSERT_TRUE(t.FieldPut("CODE", r.code));
  ASSERT_TRUE(t.FieldPut("NAME", r.name));
  ASSERT_TRUE(t.FieldPut("QTY", r.qty));
  ASSERT_TRUE(t.FieldPut("CAUSALE", r.causale));
  ASSERT_TRUE(t.Commit()) << t.Status().ToString();
  t.Unlock();
}

// Creates <dir>/sample.tdz with the sample rows (records first, then tags
// built over them) and returns its path.
inline std::string MakeSample(const testing_support::TempDir& dir, bool withTags = true) {
  const std::string path = dir.file("sample.tdz");
  EXPECT_TRUE(DbServer::Create(path, SampleFields()).ok());
  DbServer t;
  EXPECT_TRUE(t.Open(path, false)) << t.Status().ToString();
  for (const Row& r : SampleRows()) AppendRow(t, r);
  if (withTags) AddSampleTags(t);
  return path;
}

// The record numbers from GoTop to EOF.
inline std::vector<uint32_t> Walk(DbServer& t) {
  std::vector<uint32_t> out;
  for (t.GoTop(); !t.Eof() && out.size() < 1000; t.Skip(1)) out.push_back(t.RecNo());
  return out;
}

// The record numbers from GoBottom back to BOF.
inline std::vector<uint32_t> WalkBack(DbServer& t) {
  std::vector<uint32_t> out;
  for (t.GoBottom(); !t.Eof() && out.size() < 1000;) {
    out.push_back(t.RecNo());
    t.Skip(-1);
    if (t.Bof()) break;
  }
  return out;
}

// Where record `recno` lies in a table's file, from the lengths its header
// gives: the record's first byte and its length.
struct RecordPlace {
  uint64_t offset = 0;
  uint32_t length = 0;
};
inline RecordPlace PlaceOf(const std::string& path, uint32_t recno) {
  const std::string head = testing_support::ReadFileBytes(path).substr(0, 12);
  if (head.size() < 12) return {};
  const auto le16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(head[at]) | static_cast<uint8_t>(head[at + 1]) << 8);
  };
  return {le16(8) + static_cast<uint64_t>(recno - 1) * le16(10), le16(10)};
}

// Runs `child` in a forked process that ends with _exit(its result); returns
// that result (-1 when it died). The child's tables are left on the heap, so
// that nothing is committed or closed on the way out, as when it is killed.
template <typename Fn>
int RunInChild(Fn child) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(child());
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The write calls of the test program (its own pwrite and fallocate, see
// dbserver_killpoint_test.cpp), in this process.
namespace write_faults {
// The `nth` write from now (a pwrite, or the growth of a file by fallocate)
// fails once, with `error` (a growth: ENOSPC); 0: none. Counting starts over.
void FailOnce(int nth, int error);
// The writes counted since the last FailOnce.
int Counted();
// Called after every pwrite that succeeded ({}: none).
void SetAfterWrite(std::function<void()> call);
}  // namespace write_faults

inline std::string Text(const Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : std::string("<not text>");
}

inline double Number(const Value& v) {
  const auto* d = std::get_if<double>(&v);
  return d ? *d : -999999;
}

}  // namespace db::dbtest

#endif  // ZUBO_PLATFORM_DB_DBSERVER_TEST_UTIL_H_
