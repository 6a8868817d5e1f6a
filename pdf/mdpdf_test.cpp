// The writer's document structure: defaults, file layout, life cycle and the
// errors of the output path.
#include "pdf/mdpdf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "pdf/test_support.h"
#include "pdf/text_string.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf_test::TestWriter;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

// The date as the writer puts it into /CreationDate, in local time. tm_year counts from 1900 and
// tm_mon from 0, hence the two additions.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buf;
}

class MdpdfTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  // Declared after sink_, which it refers to, so that it is destroyed first.
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;

  // Only the error events, so other recorded messages don't disturb the comparisons.
  std::vector<std::string> Errors() const { return sink_.Texts(rt::RecordingSink::Event::Error); }
};

// Builds the complete expected file by hand, byte offsets included. Any change in the writer's
// spacing, number format or object order shows up here first.
TEST_F(MdpdfTest, TinyDocumentIsByteExact) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.SetFont("Arial", "", 10);
    w.AddPage();
    w.Cell(40, 5, "Ciao", 1, 1);
    w.Output(dir_.file("tiny.pdf"));
  }));
  // Lengths are in mm, scaled by 72 / 25.4 = 2.834646, with the origin moved to the top edge so
  // that y values are negative. Font size 10 becomes 10 / 2.834646 = 3.53, and the text starts 1
  // mm inside the box, at 11.
  const std::string content =
      "2.834646 0 0 2.834646 0 841.9 cm\n"
      "2 J\n"
      "0.2 w\n"
      "BT /F1 3.53 Tf ET\n"
      "10 -10 40 -5 re S BT 11 -13.5584 Td (Ciao) Tj ET\n";
  std::string expected = "%PDF-1.3\n";
  // Indexed by object number; entry 0 stays unused because numbering starts at 1.
  std::vector<size_t> offsets(8, 0);
  // Notes where the object starts before adding it, so the calls must follow the order of objects
  // in the file. That order differs from the numbers: object 1, which lists the pages and fonts,
  // comes after them.
  auto obj = [&](int n, const std::string& body) {
    offsets[n] = expected.size();
    expected += std::to_string(n) + " 0 obj\n" + body + "endobj\n";
  };
  obj(2, "<< /Type /Page\n/Parent 1 0 R\n/Contents 3 0 R >>\n");
  obj(3, "<< /Length 4 0 R >>\nstream\n" + content + "endstream\n");
  // The length is kept in an object of its own, number 4, written after the stream it measures.
  obj(4, std::to_string(content.size()) + "\n");
  obj(5, "<< /Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n/Encoding /WinAnsiEncoding\n >>\n");
  obj(1,
      "<< /Type /Pages\n/Kids [2 0 R ]\n/Count 1\n/MediaBox [0 0 595.3 841.9]\n"
      "/Resources << /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n/Font <<\n/F1 5 0 R\n>>\n"
      "/XObject <<\n>> >> >>\n");
  // The time of day is the constant 120000, so only the date has to be worked out for the
  // comparison.
  obj(6, "<< /Producer (MDPDF 0.9)\n/CreationDate (D:" + Today() + "120000) >>\n");
  obj(7, "<< /Type /Catalog\n/OpenAction [2 0 R /FitH null]\n/Pages 1 0 R >>\n");
  const size_t xref = expected.size();
  expected += "xref\n0 8\n0000000000 65535 f \n";
  for (int k = 1; k <= 7; ++k) {
    char entry[32];
    // The xref format needs entries of exactly 20 bytes: ten digits, a space, five digits, a
    // space, the letter, a space and a line feed.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[k]);
    expected += entry;
  }
  expected += "trailer\n<< /Size 8\n/Root 7 0 R\n/Info 6 0 R >>\nstartxref\n" + std::to_string(xref) +
              "\n%%EOF\n";
  EXPECT_EQ(ReadFileBytes(dir_.file("tiny.pdf")), expected);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("tiny.pdf")));
  EXPECT_TRUE(Errors().empty());
}

// The sizes are the A4 page of 595.3 x 841.9 points divided by the unit and rounded: 595.3 /
// 2.834646 = 210.01 mm. The break limit is the height less the margin, for instance 297 - 10 =
// 287. The first row leaves both arguments out and has to give portrait and mm.
TEST_F(MdpdfTest, UnitsAndOrientationsGiveThePageGeometry) {
  const struct {
    std::optional<std::string> orientation, unit;
    double width, height, breakLimit, margin;
    const char* firstLine;
    const char* lineWidth;
  } cases[] = {
      {std::nullopt, std::nullopt, 210.01, 297.0, 287.0, 10, "2.834646 0 0 2.834646 0 841.9 cm", "0.2 w"},
      {"Landscape", "mm", 297.0, 210.01, 200.01, 10, "2.834646 0 0 2.834646 0 595.3 cm", "0.2 w"},
      {"portrait", "pt", 595.3, 841.9, 813.55, 28.35, "1 0 0 1 0 841.9 cm", "0.567 w"},
      {"P", "cm", 21.0, 29.7, 28.7, 1, "28.346457 0 0 28.346457 0 841.9 cm", "0.02 w"},
      {"p", "in", 8.27, 11.69, 11.3, 0.39, "72 0 0 72 0 841.9 cm", "0.008 w"},
  };
  for (const auto& c : cases) {
    TestWriter w(c.orientation, c.unit);
    ASSERT_TRUE(w.Draw([&] {
      w.Open();
      w.AddPage();
      EXPECT_DOUBLE_EQ(w.GetX(), c.margin);
      EXPECT_DOUBLE_EQ(w.GetY(), c.margin);
      // Negative positions count from the right and bottom edges.
      EXPECT_DOUBLE_EQ(w.SetX(-1), c.width - 1);
      EXPECT_DOUBLE_EQ(w.SetY(-1), c.height - 1);
      // SetX had moved to the right edge, so this shows that SetY also takes x back to the left
      // margin.
      EXPECT_DOUBLE_EQ(w.GetX(), c.margin);
      // A cell passing the break limit starts page 2.
      w.SetY(c.breakLimit - 0.001);
      // Starting 0.001 above the limit, a height of 0.01 passes it by 0.009.
      w.Cell(1, 0.01);
      EXPECT_EQ(w.PageNo(), 2);
    }));
    const std::string bytes = w.Bytes();
    // These lines have to open the content stream: the scaling to the unit, the line cap and then
    // the line width. In landscape the origin moves by 595.3, the shorter side.
    EXPECT_NE(bytes.find(std::string("stream\n") + c.firstLine + "\n2 J\n" + c.lineWidth + "\n"),
              std::string::npos)
        << c.firstLine;
  }
}

TEST_F(MdpdfTest, RefusalsReportTheirMessage) {
  const struct {
    const char* name;
    // Runs inside Draw on a new writer, and has to cause the refusal by itself.
    std::function<void(TestWriter&)> action;
    // The font messages join family and style with a space, so an empty style leaves a space at
    // the end.
    const char* message;
  } cases[] = {
      {"empty document", [](TestWriter& w) { w.Open(); w.Close(); }, "Documento vuoto"},
      {"display mode", [](TestWriter& w) { w.SetDisplayMode("large"); }, "Incorrect display mode: large"},
      {"long line", [](TestWriter& w) { w._out(std::string(65520, 'x')); }, "Buffer size too large"},
      {"unknown font", [](TestWriter& w) { w.SetFont("ean", "B", 20); }, "Incorrect font family or style : ean B"},
      {"courier new", [](TestWriter& w) { w.SetFont("Courier New", "", 9); },
       "Incorrect font family or style : Courier New "},
      {"too many objects",
       [](TestWriter& w) {
         for (int i = 0; i < 8192; ++i) w._newobj();
       },
       "Too many objects"},
      {"file too large",
       [](TestWriter& w) {
         const std::string piece(40000, 'x');
         // 1025 pieces of 40000 bytes make 41000000, enough to pass the limit on the file's size,
         // while each piece stays below the 65520 bytes of a chunk.
         for (int i = 0; i < 1025; ++i) w._bufout(piece);
       },
       "PDF file is too large"},
  };
  for (const auto& c : cases) {
    // The sink serves all rows, so without this the check for exactly one error would also see
    // those of earlier rows.
    sink_.Clear();
    TestWriter w;
    EXPECT_FALSE(w.Draw([&] { c.action(w); })) << c.name;
    EXPECT_EQ(w.LastError(), c.message) << c.name;
    EXPECT_EQ(Errors(), std::vector<std::string>{std::string("MDPDF error: ") + c.message}) << c.name;
    // A failed writer does nothing more.
    EXPECT_FALSE(w.Draw([&] { w.Open(); })) << c.name;
  }
  // A line of exactly the chunk size with its line feed still fits.
  TestWriter w;
  EXPECT_TRUE(w.Draw([&] { w._out(std::string(65519, 'x')); }));
}

// A bad argument doesn't throw: the object exists, but in the failed state and with its message
// set. An empty orientation is refused, unlike one left out, and units must be in small letters.
TEST_F(MdpdfTest, ConstructionRefusesUnknownOrientationAndUnit) {
  const struct {
    std::optional<std::string> orientation, unit;
    const char* message;
  } cases[] = {
      {"x", "mm", "Incorrect orientation: x"},
      {"", "mm", "Incorrect orientation: "},
      {"P", "MM", "Incorrect unit: MM"},
  };
  for (const auto& c : cases) {
    TestWriter w(c.orientation, c.unit);
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(w.LastError(), c.message);
    // Even an empty drawing returns false, since the writer had already failed.
    EXPECT_FALSE(w.Draw([] {}));
  }
}

TEST_F(MdpdfTest, OpenActionFollowsTheDisplayMode) {
  const struct {
    const char* mode;
    // A percentage, used by the zoom mode: 150 becomes the factor 1.5.
    int zoom;
    const char* action;
  } cases[] = {
      {"fullpage", 0, "/OpenAction [2 0 R /Fit]"},
      {"fullwidth", 0, "/OpenAction [2 0 R /FitH null]"},
      {"real", 0, "/OpenAction [2 0 R /XYZ null null 1]"},
      {"zoom", 150, "/OpenAction [2 0 R /XYZ null null 1.5]"},
      {"default", 0, "/OpenAction [2 0 R /XYZ null null 0]"},
  };
  for (const auto& c : cases) {
    TestWriter w;
    ASSERT_TRUE(w.Draw([&] {
      w.SetDisplayMode(c.mode, c.zoom);
      w.Open();
      w.AddPage();
      // Close completes the document in memory, catalogue included, so no file is needed.
      w.Close();
    }));
    EXPECT_NE(w.Bytes().find(std::string(c.action) + "\n/Pages 1 0 R >>"), std::string::npos) << c.mode;
  }
}

TEST_F(MdpdfTest, InformationEntriesAreEscapedAndBlankOnesLeftOut) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    w.SetTitle("Fatture (2026) \\ Roma");
    // Only blanks, which has to count as no subject at all.
    w.SetSubject("   ");
    w.SetAuthor("Zubo");
    w.Open();
    w.AddPage();
    w.Output(dir_.file("info.pdf"));
  }));
  const std::string bytes = w.Bytes();
  EXPECT_NE(bytes.find("<< /Producer (MDPDF 0.9)\n/Title (Fatture \\(2026\\) \\\\ Roma)\n/Author (Zubo)\n/CreationDate"),
            std::string::npos);
  EXPECT_EQ(bytes.find("/Subject"), std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("info.pdf")));
  // The backslash of the input is doubled once, and those put before the parentheses are not
  // doubled again. Escaping the parentheses first would spoil this.
  EXPECT_EQ(TestWriter::_escape("a\\b(c)d"), "a\\\\b\\(c\\)d");
}

// A reader takes the information strings in PDFDocEncoding or UTF-16BE:
// written in the fonts' Windows-1252, a "€" read back as a bullet.
TEST_F(MdpdfTest, InformationStringsReadBackAsTyped) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    w.SetTitle("Listino € 2026 (città)");
    w.SetAuthor("Zubo – Società “Alfa”");
    w.SetSubject("Fattura 𝄞");
    w.SetKeywords("a\tb");
    w.Open();
    w.AddPage();
    w.Output(dir_.file("euro.pdf"));
  }));
  EXPECT_NE(w.Bytes().find("/Title <FEFF004C0069007300740069006E006F002020AC"), std::string::npos);
  // The clef, U+1D11E, lies beyond 16 bits and takes a surrogate pair: 0xD11E is left after
  // subtracting 0x10000, which splits into D834 and DD1E.
  EXPECT_NE(w.Bytes().find("/Subject <FEFF00460061007400740075007200610020D834DD1E>"), std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("euro.pdf")));
  const std::string info = pdf_test::Run("pdfinfo -enc UTF-8 '" + dir_.file("euro.pdf") + "'");
  // The value of a "Key:   value" line of pdfinfo.
  const auto field = [&info](const std::string& key) {
    // The line feed in front keeps the key from matching inside another value; the test below also
    // allows for the key on the very first line, which has none.
    const size_t at = info.find("\n" + key + ":");
    if (at == std::string::npos && !info.starts_with(key + ":")) return std::string("(missing)");
    // Starts after the key and its colon, then skips the padding blanks. With no line feed found,
    // the count begins at 0.
    const size_t start = info.find_first_not_of(' ', (at == std::string::npos ? 0 : at + 1) + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
  };
  EXPECT_EQ(field("Title"), "Listino € 2026 (città)") << info;
  EXPECT_EQ(field("Author"), "Zubo – Società “Alfa”");
  EXPECT_EQ(field("Subject"), "Fattura 𝄞");
  EXPECT_EQ(field("Keywords"), "a\tb");
}

TEST(PdfTextStringTest, AsciiLiteralElseUtf16WithByteOrderMark) {
  EXPECT_EQ(pdf::PdfTextString("a(b)\\c"), "(a\\(b\\)\\\\c)");
  EXPECT_EQ(pdf::PdfTextString("€"), "<FEFF20AC>");
  EXPECT_EQ(pdf::PdfTextString("à"), "<FEFF00E0>");
  EXPECT_EQ(pdf::PdfTextString("\n"), "<FEFF000A>");  // no line break inside a literal
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(pdf::PdfTextString("a\xFF" "b"), "<FEFF0061FFFD0062>");  // not UTF-8
  EXPECT_EQ(pdf::PdfTextString("\xE2\x82"), "<FEFFFFFD>");        // cut short
  EXPECT_EQ(pdf::PdfTextString("\xC0\x80"), "<FEFFFFFD>");        // overlong
}

// Three pages take objects 2 to 10, the font 11, the information 12 and the catalogue 13; with
// entry 0 the table has 14 entries.
TEST_F(MdpdfTest, PagesUseThreeObjectsEachAndTheXrefPointsAtThem) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.SetFont("times", "B", 12);
    for (int i = 0; i < 3; ++i) {
      w.AddPage();
      w.Cell(0, 10, "Pagina " + std::to_string(i + 1), 1, 1);
    }
    w.Output(dir_.file("three.pdf"));
  }));
  const std::string bytes = w.Bytes();
  EXPECT_NE(bytes.find("/Kids [2 0 R 5 0 R 8 0 R ]\n/Count 3\n"), std::string::npos);
  // Each xref entry is 20 bytes and points at "k 0 obj".
  const size_t xref = bytes.find("\nxref\n0 14\n") + 1;
  ASSERT_NE(xref, std::string::npos + 1);
  // The last 20 skip the entry of object 0, which is free and points at no object.
  size_t entry = xref + std::string("xref\n0 14\n").size() + 20;
  for (int k = 1; k <= 13; ++k, entry += 20) {
    const size_t offset = std::stoul(bytes.substr(entry, 10));
    // Compares the digits of the number plus the 6 characters of " 0 obj".
    EXPECT_EQ(bytes.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
  }
  // The length object of page 1 holds the byte count of its content lines.
  const size_t start = bytes.find("stream\n") + 7;
  const size_t end = bytes.find("endstream\n");
  EXPECT_NE(bytes.find("4 0 obj\n" + std::to_string(end - start) + "\nendobj\n"), std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("three.pdf")));
  const std::string text = pdf_test::PdfText(dir_.file("three.pdf"));
  EXPECT_NE(text.find("Pagina 3"), std::string::npos);
}

// A report whose heading switches font and colours.
class HeadedReport : public TestWriter {
 public:
  using TestWriter::TestWriter;
  int headers = 0;
  int footers = 0;
  // Run by the writer for each new page. It changes the font, both colours and the line width, all
  // of which the body must find restored afterwards.
  void HEADER(bool) override {
    ++headers;
    SetFont("courier", "B", 20);
    SetDrawColor(255, 0, 0);
    SetFillColor(0, 0, 255);
    SetLineWidth(1);
    Cell(0, 10, "Intestazione", 0, 1);
  }
  void Footer() override { ++footers; }
};

TEST_F(MdpdfTest, HeadingChangesDoNotReachTheBody) {
  HeadedReport w;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.SetFont("helvetica", "", 10);
    // A single value means grey: 180 / 255 = 0.706, the figure in the checks below.
    w.SetDrawColor(180);
    w.AddPage();
    w.AddPage();
    w.Output(dir_.file("head.pdf"));
  }));
  EXPECT_EQ(w.headers, 2);
  // The second footer comes when Output finishes the document, since no further page is begun.
  EXPECT_EQ(w.footers, 2);
  const std::string bytes = w.Bytes();
  // Page 2 begins with the body's settings, the heading's, then the body's again.
  const std::string page2 = bytes.substr(bytes.find("5 0 obj"));
  // Equal positions mean that the long sequence starts right at the page's first "2 J". The
  // heading's size 20 appears as 20 / 2.834646 = 7.06.
  EXPECT_EQ(page2.find("2 J\n0.2 w\nBT /F1 3.53 Tf ET\n0.706 G\nBT /F2 7.06 Tf ET\n1 0 0 RG\n0 0 1 rg\n1 w\n"),
            page2.find("2 J\n"));
  // After the heading's text come the body's line width, font, draw colour and black fill again,
  // although the body repeats none of these calls.
  EXPECT_NE(page2.find("Tj ET Q\n0.2 w\nBT /F1 3.53 Tf ET\n0.706 G\n0 g\n"), std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("head.pdf")));
}

TEST_F(MdpdfTest, OutputIsAtomicAndRepeatable) {
  TestWriter w;
  ASSERT_TRUE(w.Draw([&] {
    w.Open();
    w.AddPage();
    w.Output(dir_.file("a.pdf"));
    // The first Output already closed the document, and a second one has to write the same bytes
    // under another name.
    w.Output(dir_.file("b.pdf"));
  }));
  EXPECT_EQ(ReadFileBytes(dir_.file("a.pdf")), ReadFileBytes(dir_.file("b.pdf")));

  // A folder that does not exist: reported, and no file.
  TestWriter missing;
  const std::string target = dir_.file("none/x.pdf");
  EXPECT_FALSE(missing.Draw([&] {
    missing.Open();
    missing.AddPage();
    missing.Output(target);
  }));
  EXPECT_EQ(missing.LastError(), "Impossibile creare il file: " + target);

  // A failed write keeps an older file of the same name intact and leaves no
  // partial file beside it: the target here is a folder, so the rename fails.
  ASSERT_EQ(::mkdir(dir_.file("dir.pdf").c_str(), 0755), 0);
  TestWriter blocked;
  EXPECT_FALSE(blocked.Draw([&] {
    blocked.Open();
    blocked.AddPage();
    blocked.Output(dir_.file("dir.pdf"));
  }));
  EXPECT_EQ(blocked.LastError(), "Error writing output file");
  // The full listing shows that neither failed output left anything behind, whatever name a
  // partial file might have had.
  EXPECT_EQ(pdf_test::Run("ls '" + dir_.path() + "'"), "a.pdf\nb.pdf\ndir.pdf\n");
}

// Outside Draw a refusal is stored in the writer instead of ending the caller's code, so a caller
// has to ask Failed.
TEST_F(MdpdfTest, OperationsOutsideDrawNeverThrow) {
  TestWriter w;
  w.Open();
  w.Close();  // refused: no page
  EXPECT_TRUE(w.Failed());
  EXPECT_EQ(w.LastError(), "Documento vuoto");
  w.AddPage();  // ignored once failed
  EXPECT_EQ(w.PageNo(), 0);

  TestWriter direct;
  direct.Error("dal report");
  EXPECT_TRUE(direct.Failed());
  EXPECT_EQ(direct.LastError(), "dal report");
}

// A report's own call of Error ends its drawing like a refusal of the writer.
TEST_F(MdpdfTest, ReportErrorEndsTheDrawing) {
  TestWriter w;
  // Stays false only if Error leaves the lambda at once instead of returning to it.
  bool after = false;
  EXPECT_FALSE(w.Draw([&] {
    w.Open();
    w.Error("Dati mancanti");
    after = true;
  }));
  EXPECT_FALSE(after);
  // Exactly one entry: ending the drawing must not report the same error a second time.
  EXPECT_EQ(Errors(), std::vector<std::string>{"MDPDF error: Dati mancanti"});
}

}  // namespace
