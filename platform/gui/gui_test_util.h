// Test helpers of the browser and window tests: tables with known rows.
#ifndef ZUBO_PLATFORM_GUI_GUI_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_GUI_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/testing/tempdir.h"

namespace gui::guitest {

// Record i (1-based) of a sample table of n records: CODE "C" + 6 digits of
// a scrambled number (so that record order and code order differ), NAME
// "Name <i>", QTY i, GRP "A", "B" or "C" by i mod 3. Tags: CODE on CODE,
// GRP on GRP+CODE.
inline int CodeNumber(int i, int n) { return static_cast<int>((static_cast<long>(i) * 37) % n) + 1; }

inline std::string Code(int number) {
  std::string digits = std::to_string(number);
  return "C" + std::string(6 - digits.size(), '0') + digits;
}

inline std::string Group(int i) { return std::string(1, static_cast<char>('A' + i % 3)); }

inline std::vector<db::FieldSpec> SampleFields() {
  return {{"CODE", 'C', 7, 0}, {"NAME", 'C', 20, 0}, {"QTY", 'N', 8, 2}, {"GRP", 'C', 1, 0}};
}

inline void AppendSample(db::DbServer& t, const std::string& code, const std::string& name, double qty,
                         const std::string& grp) {
  ASSERT_TRUE(t.Append()) << t.Status().ToString();
  ASSERT_TRUE(t.FieldPut("CODE", code));
  ASSERT_TRUE(t.FieldPut("NAME", name));
  ASSERT_TRUE(t.FieldPut("QTY", qty));
  ASSERT_TRUE(t.FieldPut("GRP", grp));
  ASSERT_TRUE(t.Commit()) << t.Status().ToString();
}

// Creates <dir>/<name>.tdz with n sample records and both tags (n must be
// prime with 37); returns its path.
inline std::string MakeSample(const testing_support::TempDir& dir, int n, const std::string& name = "sample") {
  const std::string path = dir.file(name + ".tdz");
  EXPECT_TRUE(db::DbServer::Create(path, SampleFields()).ok());
  db::DbServer t;
  EXPECT_TRUE(t.Open(path, false)) << t.Status().ToString();
  for (int i = 1; i <= n; ++i) {
    AppendSample(t, Code(CodeNumber(i, n)), "Name " + std::to_string(i), i, Group(i));
  }
  EXPECT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 1000}));
  EXPECT_TRUE(t.CreateOrder({"GRP", "GRP+CODE", "", false, "", {}, 1000}));
  return path;
}

// Creates <dir>/<name>.tdz with n sample records written straight into the
// file (much faster than appending one by one) and the CODE tag; the
// records are those of MakeSample except NAME, which is "N" + the number.
inline std::string MakeLarge(const testing_support::TempDir& dir, int n, const std::string& name = "large") {
  const std::string path = dir.file(name + ".tdz");
  EXPECT_TRUE(db::DbServer::Create(path, SampleFields()).ok());
  std::string bytes = testing_support::ReadFileBytes(path);
  const auto u8 = [&bytes](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
  const size_t headerLen = u8(8) | u8(9) << 8;
  const size_t recordLen = u8(10) | u8(11) << 8;
  EXPECT_EQ(recordLen, 37u);
  bytes.resize(headerLen);
  bytes.reserve(headerLen + recordLen * static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    std::string qty = std::to_string(i % 10000) + ".00";
    std::string nm = "N" + std::to_string(i);
    bytes += ' ' + Code(CodeNumber(i, n)) + nm + std::string(20 - nm.size(), ' ') +
             std::string(8 - qty.size(), ' ') + qty + Group(i);
  }
  bytes += '\x1a';
  for (int b = 0; b < 4; ++b) bytes[4 + static_cast<size_t>(b)] = static_cast<char>((static_cast<unsigned>(n) >> (8 * b)) & 0xff);
  EXPECT_TRUE(testing_support::WriteFileBytes(path, bytes));
  db::DbServer t;
  EXPECT_TRUE(t.Open(path, false)) << t.Status().ToString();
  EXPECT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 100000})) << t.Status().ToString();
  return path;
}

// The record numbers from GoTop to EOF (the cursor moves).
inline std::vector<uint32_t> WalkAll(db::DbServer& t) {
  std::vector<uint32_t> out;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) out.push_back(t.RecNo());
  return out;
}

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_GUI_TEST_UTIL_H_
