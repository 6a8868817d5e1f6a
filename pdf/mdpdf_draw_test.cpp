// Cells, word-wrapped blocks, text, lines, rectangles and colours.
#include <gtest/gtest.h>

#include <sstream>

#include "pdf/mdpdf.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf_test::TestWriter;
using testing_support::TempDir;

class DrawTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;

  // Runs `drawing` on a fresh page of a writer with Helvetica 10 selected and
  // returns the content lines it wrote.
  std::vector<std::string> Lines(const std::function<void(TestWriter&)>& drawing) {
    TestWriter w;
    size_t mark = 0;
    EXPECT_TRUE(w.Draw([&] {
      w.Open();
      w.SetFont("helvetica", "", 10);
      w.AddPage();
      mark = w.Bytes().size();
      drawing(w);
    }));
    std::vector<std::string> lines;
    std::istringstream in(w.Bytes().substr(mark));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

using TextLines = std::vector<std::string>;

TEST_F(DrawTest, CellFramesFillsAndAlignsText) {
  const struct {
    const char* name;
    std::function<void(TestWriter&)> draw;
    TextLines expected;
  } cases[] = {
      {"full width frame", [](TestWriter& w) { w.Cell(0, 5, "Ab", 1, 1, "L", 0); },
       {"10 -10 190.01 -5 re S BT 11 -13.5584 Td (Ab) Tj ET"}},
      {"fill and frame", [](TestWriter& w) { w.Cell(20, 5, "", 1, 0, "", 1); }, {"10 -10 20 -5 re B "}},
      {"fill only", [](TestWriter& w) { w.Cell(20, 5, "", 0, 0, "", 1); }, {"10 -10 20 -5 re f "}},
      {"nothing", [](TestWriter& w) { w.Cell(20, 5, "", 0, 1, "", 0); }, {}},
      // "Ab" is (667 + 556) * 3.528 / 1000 = 4.314744 wide.
      {"right", [](TestWriter& w) { w.Cell(20, 5, "Ab", 0, 0, "R", 0); },
       {"BT 24.68526 -13.5584 Td (Ab) Tj ET"}},
      {"centre", [](TestWriter& w) { w.Cell(20, 5, "Ab", 0, 0, "C", 0); },
       {"BT 17.84263 -13.5584 Td (Ab) Tj ET"}},
      {"escaped Windows-1252 text", [](TestWriter& w) { w.Cell(20, 5, "(€ è)", 0, 0, "", 0); },
       {"BT 11 -13.5584 Td (\\(\x80 \xE8\\)) Tj ET"}},
      {"text colour", [](TestWriter& w) {
         w.SetTextColor(255, 0, 0);
         w.Cell(20, 5, "x");
       },
       {"q 1 0 0 rg BT 11 -13.5584 Td (x) Tj ET Q"}},
      {"colours", [](TestWriter& w) {
         w.SetDrawColor(180, -1, -1);
         w.SetFillColor(0, 0, 0);
         w.SetFillColor(0, 128, 255);
         w.SetDrawColor(0, 0, 0);
       },
       {"0.706 G", "0 g", "0 0.502 1 rg", "0 G"}},
      {"lines and rectangles", [](TestWriter& w) {
         w.SetLineWidth(0.35);
         w.Line(10, 20, 30.5, 20);
         w.Rect(10, 20, 30, 40, "DF");
         w.Rect(10, 20, 30, 40, "F");
         w.Rect(10, 20, 30, 40, "f");
       },
       {"0.35 w", "10 -20 m 30.5 -20 l S", "10 -20 30 -40 re B", "10 -20 30 -40 re f",
        "10 -20 30 -40 re S"}},
      {"free text", [](TestWriter& w) {
         w.DrawText(15, 20.123456, "a)");
         w.SetTextColor(0, 0, 255);
         w.DrawText(15, 20, "b");
       },
       {"BT 15 -20.12346 Td (a\\)) Tj ET", "q 0 0 1 rg BT 15 -20 Td (b) Tj ET Q"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.draw), c.expected) << c.name;
}

TEST_F(DrawTest, CellMovesThePosition) {
  Lines(([](TestWriter& w) {
    w.Cell(0, 5, "a", 1, 1);
    EXPECT_DOUBLE_EQ(w.GetX(), 10);
    EXPECT_DOUBLE_EQ(w.GetY(), 15);
    w.Cell(30, 7, "b", 0, 2);  // any ln other than 1 goes right
    EXPECT_DOUBLE_EQ(w.GetX(), 40);
    EXPECT_DOUBLE_EQ(w.GetY(), 15);
    w.Ln();
    EXPECT_DOUBLE_EQ(w.GetX(), 10);
    EXPECT_DOUBLE_EQ(w.GetY(), 22);
    w.Ln(4);
    EXPECT_DOUBLE_EQ(w.GetY(), 26);
    EXPECT_DOUBLE_EQ(w.SetXY(-30, -20), 180.01);
    EXPECT_DOUBLE_EQ(w.GetY(), 277);
  }));
}

// A report that counts its hooks and draws a heading line.
class Report : public TestWriter {
 public:
  int footers = 0;
  void HEADER(bool) override { Cell(0, 10, "Testata", 0, 1); }
  void Footer() override {
    ++footers;
    SetY(-8);
    Cell(0, 10, "Piede", 0, 1);  // passes the break limit: no page break inside the footer
  }
};

TEST_F(DrawTest, CellBreaksThePageBelowTheLimit) {
  Report w;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.SetFont("times", "", 12);
    w.AddPage();
    w.SetXY(50, 280);
    w.Cell(20, 8, "Riga");
    EXPECT_EQ(w.PageNo(), 2);
    EXPECT_EQ(w.footers, 1);
    EXPECT_DOUBLE_EQ(w.GetX(), 70);  // kept its x, then moved right
    EXPECT_DOUBLE_EQ(w.GetY(), 20);  // below the heading
    w.SetAutoPageBreak(false, 0);
    w.SetY(285);
    w.Cell(20, 20, "Fondo");
    EXPECT_EQ(w.PageNo(), 2);
    w.Output(dir_.file("break.pdf"));
  }));
  EXPECT_EQ(w.footers, 2);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("break.pdf")));
}

TEST_F(DrawTest, MultiCellWrapsBreaksAndFrames) {
  // Helvetica 10 in mm: size 3.528; a 40 mm block leaves 38 mm = 10770.98 units.
  const struct {
    const char* name;
    double w;
    const char* text;
    int border;
    const char* align;
    TextLines expected;
  } cases[] = {
      {"empty text gives one empty line", 40, "", 0, "", {}},
      {"carriage returns break, line feeds vanish, a trailing one adds nothing", 40, "ab\r\ncd\r\n", 0, "",
       {"BT 11 -13.5584 Td (ab) Tj ET", "BT 11 -18.5584 Td (cd) Tj ET"}},
      {"framed three lines", 40, "a\rb\rc", 1, "",
       {"BT 11 -13.5584 Td (a) Tj ET", "10 -10 m 50 -10 l", "10 -10 m 10 -15 l 50 -10 m 50 -15 l S",
        "BT 11 -18.5584 Td (b) Tj ET", "10 -15 m 10 -20 l 50 -15 m 50 -20 l S",
        "BT 11 -23.5584 Td (c) Tj ET", "10 -20 m 10 -25 l 50 -25 l 50 -20 l S"}},
      // Each "W" is 944 units, so a 2.3 mm block (0.3 mm = 85 units inside)
      // holds no character: each still gets its own line.
      {"narrower than one character", 2.3, "WW", 0, "",
       {"BT 11 -13.5584 Td (W) Tj ET", "BT 11 -18.5584 Td (W) Tj ET"}},
      {"a blank on an overfull line is dropped", 2.3, " W", 0, "",
       {"BT 11 -18.5584 Td (W) Tj ET"}},
      // 20 mm: 18 mm inside = 5102.04 units; "aaaa aaaa " = 4*556*2+278 = 4726.
      {"words wrap at blanks", 20, "aaaa aaaa aaaa", 0, "",
       {"BT 11 -13.5584 Td (aaaa aaaa) Tj ET", "BT 11 -18.5584 Td (aaaa) Tj ET"}},
      {"justified lines get word spacing, the last none", 20, "aa aa aa aa aa", 0, "J",
       {"2.134512 Tw", "BT 11 -13.5584 Td (aa aa aa) Tj ET", "0 Tw", "BT 11 -18.5584 Td (aa aa) Tj ET"}},
  };
  for (const auto& c : cases) {
    const TextLines got = Lines([&](TestWriter& w) {
      w.MultiCell(c.w, 5, c.text, c.border, c.align);
    });
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // The empty text still moves down by one line.
  Lines([](TestWriter& w) {
    w.MultiCell(40, 5, "");
    EXPECT_DOUBLE_EQ(w.GetY(), 15);
  });
}

TEST_F(DrawTest, ItalianTextAndEuroReadBack) {
  TestWriter w;
  const std::string file = dir_.file("testo.pdf");
  const std::vector<std::string> texts = {"Qualità perché più così", "Totale € 1.234,56",
                                          "L'àncora (è) \\ ù"};
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.AddPage();
    for (const char* family : {"helvetica", "times", "courier"}) {
      w.SetFont(family, "B", 11);
      for (const std::string& t : texts) w.Cell(0, 8, t, 0, 1);
    }
    w.MultiCell(60, 5, "Una descrizione lunga che va a capo più volte, con accenti: è à ò ù ì.", 1, "J");
    w.Output(file);
  }));
  EXPECT_TRUE(pdf_test::QpdfChecks(file));
  const std::string text = pdf_test::PdfText(file);
  for (const std::string& t : texts) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  EXPECT_NE(text.find("accenti: è à ò"), std::string::npos) << text;
}

// The cell's frame and its text as rendered: the text lies inside the frame,
// centred.
TEST_F(DrawTest, RenderedCellTextSitsInsideItsFrame) {
  TestWriter w;
  const std::string file = dir_.file("cell.pdf");
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.SetFont("helvetica", "B", 24);
    w.AddPage();
    w.SetXY(50, 50);
    w.Cell(100, 20, "MMMM", 1, 0, "C");
    w.Output(file);
  }));
  int status = -1;
  pdf_test::Run("pdftoppm -r 72 -gray -singlefile '" + file + "' '" + dir_.file("cell") + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string pgm = testing_support::ReadFileBytes(dir_.file("cell.pgm"));
  std::istringstream in(pgm);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  ASSERT_EQ(magic, "P5");
  const size_t pixels = pgm.size() - static_cast<size_t>(width) * height;
  auto dark = [&](int x, int y) {
    return static_cast<unsigned char>(pgm[pixels + static_cast<size_t>(y) * width + x]) < 128;
  };
  // At 72 dpi one millimetre is 72 / 25.4 pixels.
  const double px = 72 / 25.4;
  struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int x, int y) {
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  } all, inner;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!dark(x, y)) continue;
      all.Add(x, y);
      if (x > 50 * px + 3 && x < 150 * px - 3 && y > 50 * px + 3 && y < 70 * px - 3) inner.Add(x, y);
    }
  }
  EXPECT_NEAR(all.x0, 50 * px, 1.5);
  EXPECT_NEAR(all.x1, 150 * px, 1.5);
  EXPECT_NEAR(all.y0, 50 * px, 1.5);
  EXPECT_NEAR(all.y1, 70 * px, 1.5);
  ASSERT_GE(inner.x1, 0) << "no text inside the frame";
  EXPECT_NEAR((inner.x0 + inner.x1) / 2.0, 100 * px, 2);  // centred
  EXPECT_NEAR((inner.y0 + inner.y1) / 2.0, 60 * px, 3);   // on the middle of the cell
}

}  // namespace
