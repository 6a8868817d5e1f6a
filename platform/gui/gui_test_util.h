// Test helpers of the browser and window tests: tables with known rows.
#ifndef ZUBO_PLATFORM_GUI_GUI_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_GUI_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/testing/tempdir.h"

namespace gui::guitest {

// Record i (1-based) of a sample table of n records: CODE "C" + 4 digits of
// a scrambled number (so that record order and code order differ), NAME
// "Name <i>", QTY i, GRP "A", "B" or "C" by i mod 3. Tags: CODE on CODE,
// GRP on GRP+CODE.
inline int CodeNumber(int i, int n) { return static_cast<int>((static_cast<long>(i) * 37) % n) + 1; }

inline std::string Code(int number) {
  std::string digits = std::to_string(number);
  return "C" + std::string(4 - digits.size(), '0') + digits;
}

inline std::string Group(int i) { return std::string(1, static_cast<char>('A' + i % 3)); }

inline std::vector<db::FieldSpec> SampleFields() {
  return {{"CODE", 'C', 5, 0}, {"NAME", 'C', 20, 0}, {"QTY", 'N', 8, 2}, {"GRP", 'C', 1, 0}};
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

// The record numbers from GoTop to EOF (the cursor moves).
inline std::vector<uint32_t> WalkAll(db::DbServer& t) {
  std::vector<uint32_t> out;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) out.push_back(t.RecNo());
  return out;
}

inline void ProcessEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_GUI_TEST_UTIL_H_
