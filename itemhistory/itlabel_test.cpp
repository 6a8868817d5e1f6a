#include "itemhistory/itlabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "itemhistory/itemhistory_test_support.h"
#include "items/core/barcode.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace itemhistory {
namespace {

using testing_support::TempDir;

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.fontFolder = pdf_test::InstallFolder();
    env_.programFolder = dir_.file("");
    env_.companyName = "FERRAMENTA ROSSI DI MARIO ROSSI\r\nVIA ROMA 1";
    env_.printers = {{"Etichette", "", "", "", ""}, {"Laser", "", "", "", ""}};
    env_.defaultPrinter = "Laser";
  }
  // The symbols zbarimg reads from the page rendered at 300 dpi (it names a
  // symbol seen twice once).
  static std::set<std::string> Scanned(const std::string& pdf) {
    const std::string png = pdf + "-page";
    int status = 0;
    pdf_test::Run("pdftoppm -r 300 -gray -singlefile -png '" + pdf + "' '" + png + "'", &status);
    EXPECT_EQ(status, 0);
    std::istringstream out(pdf_test::Run("zbarimg -q '" + png + ".png'", &status));
    std::set<std::string> codes;
    for (std::string line; std::getline(out, line);) codes.insert(line);
    return codes;
  }
  static int Pages(const std::string& pdf) {
    return std::stoi(pdf_test::Run("qpdf --show-npages '" + pdf + "'"));
  }
  static bool HaveZbar() { return pdf_test::Run("command -v zbarimg") != ""; }

  TempDir dir_;
  LabelEnv env_;
  testsupport::RecordingQueue queue_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink guard_{sink_};
};

// Two sheets of barcode labels as the document's labels give them: six
// positions already used, then 60 pieces: every label's EAN-13 scans as the
// item code completed with its check digit, and each job is one A4 page.
TEST_F(LabelTest, BarcodeSheetsScanAsTheirItemCodes) {
  if (!HaveZbar()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  std::vector<LabelRow> rows(6, LabelRow{"E", "", "", "", "", ""});
  std::set<std::string> expected;
  for (int i = 0; i < 60; ++i) {
    const std::string code = std::to_string(1000 + i * 7);
    rows.push_back({code, "VITE A TESTA", "ESAGONALE", "        € 1,50000", "", ""});
    if (rows.size() <= 65) expected.insert("CODE-128:" + code);
  }
  ASSERT_TRUE(PrintLabels("Labels100", "Etichette", rows, 1, 1, env_, queue_));
  ASSERT_TRUE(PrintLabels("Labels100", "Etichette", rows, 1, 66, env_, queue_));
  ASSERT_EQ(queue_.jobs.size(), 2u);
  for (const auto& job : queue_.jobs) {
    EXPECT_EQ(job.queue, "Etichette");
    EXPECT_TRUE(pdf_test::QpdfChecks(job.path));
    EXPECT_EQ(Pages(job.path), 1) << job.path;
  }
  EXPECT_EQ(Scanned(queue_.jobs[0].path), expected);
  EXPECT_EQ(Scanned(queue_.jobs[1].path), std::set<std::string>{"CODE-128:" + std::to_string(1000 + 59 * 7)});
}

// Every barcode scans as its item's own code: 12 digits as EAN-13 with the
// check digit, 13 digits with a right check digit as themselves, anything
// else as Code 128 of the code without its alignment blanks.
TEST_F(LabelTest, EveryBarcodeScansAsItsOwnItemsCode) {
  if (!HaveZbar()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  const std::pair<const char*, const char*> cases[] = {
      {"123456789012", "EAN-13:1234567890128"},     {"8001234567897", "EAN-13:8001234567897"},
      {"8001234567890", "CODE-128:8001234567890"},  {"12345678901234", "CODE-128:12345678901234"},
      {"VITE8", "CODE-128:VITE8"},                  {"A-1", "CODE-128:A-1"},
      {"        4711", "CODE-128:4711"},            {"BULL-M8x40/Z", "CODE-128:BULL-M8x40/Z"},
  };
  // One sheet for all of them, and a code too long for readable bars.
  std::vector<LabelRow> rows;
  std::set<std::string> expected;
  for (const auto& [code, scanned] : cases) {
    rows.push_back({code, "VITE", "", "", "", ""});
    expected.insert(scanned);
  }
  rows.push_back({"VITE-ZINCATA-M8X40AB", "VITE", "", "", "", ""});
  ASSERT_TRUE(PrintLabels("Codici", "Etichette", rows, 1, 1, env_, queue_));
  EXPECT_EQ(Scanned(queue_.jobs.back().path), expected);
  EXPECT_NE(pdf_test::PdfText(queue_.jobs.back().path).find("Codice troppo lungo per le barre"), std::string::npos);
}

// Lot labels on the 32-label sheet: the item's EAN-13 and the lot's Code 128.
TEST_F(LabelTest, LotLabelsScanAsItemAndLot) {
  if (!HaveZbar()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  std::vector<LabelRow> rows = {{"E", "", "", "", "", ""}};
  std::set<std::string> expected;
  for (int i = 0; i < 33; ++i) {
    const std::string lot = "LT24-" + std::to_string(100 + i);
    rows.push_back({"4711", "BULLONE", "", "        € 0,20000", lot, ""});
    if (rows.size() <= 32) {
      expected.insert("CODE-128:4711");
      expected.insert("CODE-128:" + lot);
    }
  }
  ASSERT_TRUE(PrintLabels("Lotti", "", rows, 2, 1, env_, queue_));
  ASSERT_EQ(queue_.jobs.size(), 1u);
  EXPECT_EQ(queue_.jobs[0].queue, "Laser");
  EXPECT_EQ(Scanned(queue_.jobs[0].path), expected);
}

// Placeholders leave their positions blank: the seventh row lands on the
// second label of the second row.
TEST_F(LabelTest, PlaceholdersLeaveTheirPositionsBlank) {
  std::vector<LabelRow> rows(6, LabelRow{"E", "", "", "", "", ""});
  rows.push_back({"777", "DADO", "", "€ 2,00", "", ""});
  ITLABEL sheet(env_.fontFolder, CompanyLine(env_.companyName), 0, 0);
  const std::string file = dir_.file("testo.pdf");
  ASSERT_TRUE(sheet.STPDF(file, rows, 1));
  // Text inside a box given in millimetres, read at 72 dpi.
  const auto textIn = [&file](double x, double y, double w, double h) {
    const auto pt = [](double mm) { return std::to_string(static_cast<int>(mm * 72 / 25.4)); };
    return pdf_test::Run("pdftotext -x " + pt(x) + " -y " + pt(y) + " -W " + pt(w) + " -H " + pt(h) + " '" + file +
                         "' -");
  };
  // Label 7: column 2 from 49.75 mm, its reference line at 297 - 261.1 mm.
  const std::string seventh = textIn(49, 32, 37, 20);
  EXPECT_NE(seventh.find("art. n° 777"), std::string::npos) << seventh;
  EXPECT_NE(seventh.find("FERRAMENTA ROSSI DI"), std::string::npos) << seventh;
  EXPECT_NE(seventh.find("DADO"), std::string::npos) << seventh;
  for (double x : {11.0, 49.0, 87.0, 125.0, 163.0}) {
    std::string first = textIn(x, 11, 37, 20);
    first.erase(std::remove_if(first.begin(), first.end(), [](char c) { return std::isspace(c) || c == '\f'; }),
                first.end());
    EXPECT_EQ(first, "") << x;
  }
}

// [Prf] GaPrt moves the whole sheet down by its millimetres.
TEST_F(LabelTest, TheSheetOffsetMovesEveryTextDown) {
  const std::vector<LabelRow> rows = {{"5", "BULLONE", "", "", "", ""}};
  const auto topOf = [&](double offset) {
    ITLABEL sheet(env_.fontFolder, "", 0, offset);
    const std::string file = dir_.file("offset.pdf");
    EXPECT_TRUE(sheet.STPDF(file, rows, 1));
    const std::string box = pdf_test::Run("pdftotext -bbox '" + file + "' - | grep BULLONE");
    const size_t at = box.find("yMin=\"");
    return at == std::string::npos ? -1.0 : std::stod(box.substr(at + 6));
  };
  const double moved = topOf(1.5) - topOf(0);
  EXPECT_NEAR(moved, 1.5 * 72 / 25.4, 0.01);
}

TEST_F(LabelTest, AnUnknownPrinterIsReportedAndNothingPrinted) {
  const std::vector<LabelRow> rows = {{"1", "A", "", "", "", ""}};
  EXPECT_FALSE(PrintLabels("Labels1", "Sconosciuta", rows, 0, 1, env_, queue_));
  EXPECT_TRUE(queue_.jobs.empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Stampante \"Sconosciuta\" non configurata: etichette non stampate."});
}

}  // namespace
}  // namespace itemhistory
