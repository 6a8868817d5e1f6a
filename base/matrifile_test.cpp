/*
 * Checks how a text file is cut into rows, then how ORDARR sorts a matrix or refuses it. The
 * refusal test points the data folder at a temporary one and reads the log written there.
 */
#include "base/matrifile.h"

#include <gtest/gtest.h>

#include "base/globals.h"
#include "base/logg.h"
#include "base/ordarr.h"
#include "platform/testing/tempdir.h"

namespace matrifile_test {

using Rows = std::vector<std::vector<std::string>>;
using testing_support::TempDir;

TEST(MatrifileTest, Cases) {
  struct Case {
    const char* bytes;
    Rows want;
  };
  const Case cases[] = {
      {"", {}},
      {"a;b\r\n", {{"a", "b"}}},
      {"a;b;\r\n\r\nc", {{"a", "b", ""}, {""}, {"c"}}},  // trailing separator and empty line kept
      {"HP;1\nEpson;0", {{"HP", "1"}, {"Epson", "0"}}},
      {"x\ry\r", {{"x"}, {"y"}}},
      {"Citt\xe0;\x80", {{"Città", "€"}}},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    // Each case rewrites the same file, so a failed write stops the test before old bytes are
    // compared.
    ASSERT_TRUE(testing_support::WriteFileBytes(tmp.file("lpr.ini"), c.bytes));
    EXPECT_EQ(shell::MATRIFILE(tmp.file("lpr.ini"), ";"), c.want) << c.bytes;
  }
  EXPECT_EQ(shell::MATRIFILE(tmp.file("missing"), ";"), Rows{});
}

TEST(OrdarrTest, SortsOnTheColumnRange) {
  using rt::Value;
  shell::Matrix m = {
      {Value(std::string("b")), Value(2.0), Value(std::string("z"))},
      {Value(std::string("a")), Value(10.0), Value(std::string("y"))},
      {Value(std::string("b")), Value(1.0), Value(std::string("x"))},
      {Value(std::string("a")), Value(2.0), Value(std::string("w"))},
  };
  // Columns 1 and 2 order the rows as (a, 2), (a, 10), (b, 1), (b, 2), which makes column 3 read
  // w, y, x, z. That 2 comes before 10 shows numbers compared by value, not as text.
  EXPECT_TRUE(shell::ORDARR(m, 1, 2));
  std::vector<std::string> order;
  for (const auto& row : m) order.push_back(std::get<std::string>(row[2]));
  EXPECT_EQ(order, (std::vector<std::string>{"w", "y", "x", "z"}));

  // Lexicographic over the range: a later column never undoes an earlier one.
  shell::Matrix n = {
      {Value(std::string("a")), Value(std::string("x")), Value(2.0)},
      {Value(std::string("b")), Value(std::string("x")), Value(1.0)},
  };
  // Column 1 already puts "a" first, so the 2 and 1 of column 3 are not reached.
  EXPECT_TRUE(shell::ORDARR(n, 1, 3));
  EXPECT_EQ(std::get<std::string>(n[0][0]), "a");

  // Texts compare by their Windows-1252 bytes: "€" (0x80) before "à" (0xE0).
  shell::Matrix t = {{Value(std::string("à"))}, {Value(std::string("€"))}, {Value(std::string("z"))}};
  // "z" is 0x7A and comes before both. In UTF-8 "à" would precede "€", so this fails if the texts
  // are compared unconverted.
  EXPECT_TRUE(shell::ORDARR(t, 1, 1));
  EXPECT_EQ(std::get<std::string>(t[0][0]), "z");
  EXPECT_EQ(std::get<std::string>(t[1][0]), "€");
}

TEST(OrdarrTest, RefusedShapesAreLogged) {
  TempDir tmp;
  shell::GlobalsGuard guard;
  shell::Glob().dataFolder = tmp.path();
  shell::Glob().networkName = "ws";
  shell::Matrix empty;
  // An empty matrix counts as sorted, although a single row is refused.
  EXPECT_TRUE(shell::ORDARR(empty, 1, 1));
  shell::Matrix one = {{rt::Value(std::string("a")), rt::Value(1.0)}};
  EXPECT_FALSE(shell::ORDARR(one, 1, 2));
  shell::Matrix narrow = {{rt::Value(1.0)}, {rt::Value(2.0)}};
  // Two rows pass the row check, but column 2 lies beyond the one column of the first row.
  EXPECT_FALSE(shell::ORDARR(narrow, 1, 2));
  const std::string log = testing_support::ReadFileBytes(shell::LogFilePath("e", tmp.path()));
  EXPECT_NE(log.find(" - Matrice {{\"a\", 1}} 1 riga\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" - Matrice {{1}, {2}} con 1 colonna\r\n"), std::string::npos) << log;
}

}  // namespace matrifile_test
