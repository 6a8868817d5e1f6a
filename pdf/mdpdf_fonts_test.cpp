// Font selection, width tables and measuring.
#include <gtest/gtest.h>

#include "pdf/mdpdf.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf_test::TestWriter;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

class FontsTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;

  // Page content after the page set-up lines.
  static std::string Content(const TestWriter& w) {
    const std::string bytes = w.Bytes();
    const size_t start = bytes.find("0.2 w\n") + 6;
    return bytes.substr(start);
  }
};

TEST_F(FontsTest, SelectionMapsFamilyAndStyleToTheBaseFont) {
  const struct {
    const char* family;
    const char* style;
    const char* baseFont;
  } cases[] = {
      {"Arial", "B", "Helvetica-Bold"},          {"arial", "ib", "Helvetica-BoldOblique"},
      {"Symbol", "B", "Symbol"},                 {"ZapfDingbats", "I", "ZapfDingbats"},
      {"times", "", "Times-Roman"},              {"TIMES", "i", "Times-Italic"},
      {"courier", "BI", "Courier-BoldOblique"},  {"helvetica", "I", "Helvetica-Oblique"},
      {"ean", "", "ean____0"},
  };
  for (const auto& c : cases) {
    TestWriter w;
    ASSERT_TRUE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.SetFont(c.family, c.style, 10);
      w.Close();
    })) << c.family;
    const std::string bytes = w.Bytes();
    EXPECT_NE(bytes.find("BT /F1 3.53 Tf ET\n"), std::string::npos) << c.family;
    EXPECT_NE(bytes.find(std::string("/BaseFont /") + c.baseFont + "\n"), std::string::npos) << c.family;
    const bool builtIn = std::string(c.baseFont) == "Symbol" || std::string(c.baseFont) == "ZapfDingbats";
    EXPECT_EQ(bytes.find("/Encoding /WinAnsiEncoding") == std::string::npos, builtIn) << c.family;
  }
}

TEST_F(FontsTest, SelectionIsWrittenOnlyWhenItChanges) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.AddPage();
    w.SetFont("helvetica", "", 10);
    w.SetFont("helvetica", "", 10);
    w.SetFont("times", "B", 10);
    w.SetFont("helvetica", "", 0);  // size 0 keeps the current size
    w.SetFontSize(12);
    w.SetFontSize(12);
    w.SetFont("", "B", 0);  // empty family keeps the family
  }));
  EXPECT_EQ(Content(w),
            "BT /F1 3.53 Tf ET\nBT /F2 3.53 Tf ET\nBT /F1 3.53 Tf ET\nBT /F1 4.23 Tf ET\n"
            "BT /F3 4.23 Tf ET\n");
}

TEST_F(FontsTest, MeasuresWithTheWidthTables) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    EXPECT_EQ(w.GetStringWidth("abc"), 0);  // no font yet
    w.SetFont("helvetica", "", 10);
    EXPECT_EQ(w.GetStringWidth(""), 0);
    // Helvetica: a 556, space 278, W 944, euro 556, à 556.
    EXPECT_NEAR(w.GetStringWidth("a W"), (556 + 278 + 944) * 3.528 / 1000, 1e-9);
    EXPECT_NEAR(w.GetStringWidth("€à"), (556 + 556) * 3.528 / 1000, 1e-9);
    w.SetFont("courier", "", 10);
    EXPECT_NEAR(w.GetStringWidth("iiiii"), 5 * 600 * 3.528 / 1000, 1e-9);
    w.SetFont("ean", "", 10);
    EXPECT_NEAR(w.GetStringWidth("1234"), 4 * 700 * 3.528 / 1000, 1e-9);
  }));
}

TEST_F(FontsTest, WidthTableFormat) {
  const struct {
    const char* table;
    int code;
    double width;  // of chr(code) at 1000 points in "pt"
  } cases[] = {
      {"*=>600,'a'=>500", 'a', 500},
      {"*=>600,'a'=>500", 'b', 600},
      {"chr(32)=>278", 32, 278},
      {"CHR(65)=>10\n", 'A', 10},
      {"'\\''=>191", '\'', 191},
      {"'\\\\'=>77", '\\', 77},
      {" 'a' => 500 ", 'a', 500},
      {"','=>9\t'x'=>3", ',', 9},
      {"','=>9\t'x'=>3", 'x', 3},
      {"' '=>250", ' ', 250},
      {"chr(300)=>5,chr(-1)=>5,'b'=>4", 'b', 4},
      {"foo=>3", 'f', 0},
      {"", 'a', 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir_.file("courier.ftb"), c.table));
    pdf::MDPDF w(std::nullopt, "pt", dir_.path());
    ASSERT_TRUE(w.Draw([&] {
      w.SetFont("courier", "", 1000);
      EXPECT_DOUBLE_EQ(w.GetStringWidth(std::string(1, static_cast<char>(c.code))), c.width) << c.table;
    }));
  }
}

TEST_F(FontsTest, WidthTableRefusals) {
  const std::string name = dir_.file("courier.ftb");
  const struct {
    std::string table;  // empty: no file
    std::string message;
  } cases[] = {
      {"", "File not found: " + name},
      {"'a'500", "Error in font width table: 'a'500"},
      {std::string(32001, ' '), "File too big: " + name},
  };
  for (const auto& c : cases) {
    std::remove(name.c_str());
    if (!c.table.empty()) {
      ASSERT_TRUE(WriteFileBytes(name, c.table));
    }
    pdf::MDPDF w(std::nullopt, std::nullopt, dir_.path());
    EXPECT_FALSE(w.Draw([&] { w.SetFont("courier", "", 10); }));
    EXPECT_EQ(w.LastError(), c.message);
  }
  // Exactly 32000 bytes is accepted.
  std::string table = "*=>600";
  table += std::string(32000 - table.size(), ' ');
  ASSERT_TRUE(WriteFileBytes(name, table));
  pdf::MDPDF w(std::nullopt, std::nullopt, dir_.path());
  EXPECT_TRUE(w.Draw([&] { w.SetFont("courier", "", 10); }));
}

TEST_F(FontsTest, EveryShippedTableReads) {
  for (const char* family : {"courier", "helvetica", "times"}) {
    for (const char* style : {"", "B", "I", "BI"}) {
      TestWriter w;
      EXPECT_TRUE(w.Draw([&] {
        w.SetFont(family, style, 10);
        EXPECT_GT(w.GetStringWidth("Aè€"), 0);
      })) << family << style;
    }
  }
  for (const char* family : {"symbol", "zapfdingbats", "ean"}) {
    TestWriter w;
    EXPECT_TRUE(w.Draw([&] {
      w.SetFont(family, "", 10);
      EXPECT_GT(w.GetStringWidth("ab"), 0);
    })) << family;
  }
}

}  // namespace
