/*
 * Tests the history print from the button of the ITEMMOVI window to the text of the finished PDF.
 * PrintedBy opens the window, clicks STAMPA and returns the words of the file, while a recording
 * queue keeps the job for the tests to inspect. The last test calls PrintHistory directly, with a
 * font folder it never creates.
 */
#include "itemhistory/prmova.h"

#include <QPushButton>
#include <QTest>

#include "itemhistory/itemhistory_test_support.h"
#include "items/core/items.h"
#include "pdf/run_printers.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/testing/tempdir.h"

namespace itemhistory {
namespace {

using testsupport::Code;
using testsupport::D;

class HistoryPrintTest : public testsupport::ItemHistoryTest {
 protected:
  void SetUp() override {
    ItemHistoryTest::SetUp();
    Year2024();
    // pdf::Printers() outlives the test, so the value found here is kept for TearDown to put back.
    saved_ = pdf::Printers();
    pdf::Printers() = {{{"Laser", "", "", "", ""}}, "Laser"};
    env_.fontFolder = pdf_test::InstallFolder();
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.logo = root_.file("prog/kvx.jdz");
    env_.dealerFooter = "Rivenditore di prova";
    env_.today = D(2024, 3, 15);
    env_.programFolder = root_.file("prog/");
  }
  void TearDown() override {
    pdf::Printers() = saved_;
    ItemHistoryTest::TearDown();
  }
  // The window of item 10 for an operator with `rights`, printed.
  std::string PrintedBy(const std::string& rights, bool discounts) {
    ItemHistoryEnv env;
    env.dataFolder = root_.path();
    env.years = {"2024"};
    env.workingYear = "2024";
    env.today = D(2024, 3, 15);
    env.rights = rights;
    env.priceDecimals = 2;
    env.discounts = discounts;
    // The rows come from the window itself, so what the rights hide there is already gone when
    // PrintHistory gets them; the 0 means quantities without decimals.
    env.print = [this, discounts](const std::vector<MovementRow>& rows, const HistorySummary& summary) {
      EXPECT_TRUE(PrintHistory(rows, summary, env_, discounts, 0, queue_));
    };
    items::ITEMS table;
    ITEMMOVI w(nullptr, table, 1, Code("10"), env);
    QTest::mouseClick(w.findChild<QPushButton*>("STAMPA"), Qt::LeftButton);
    const std::string file = root_.file("prog/PrMovA.pdf");
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    return testsupport::PdfWords(file);
  }

  pdf::RunPrinters saved_;
  registry::ReportEnv env_;
  testsupport::RecordingQueue queue_;
};

TEST_F(HistoryPrintTest, PrintsTheFiguresOnTheDefaultPrinter) {
  const std::string text = PrintedBy("Z", true);
  // ASSERT rather than EXPECT: reading jobs[0] below needs a job to be there.
  ASSERT_EQ(queue_.jobs.size(), 1u);
  EXPECT_EQ(queue_.jobs[0].queue, "Laser");
  EXPECT_EQ(queue_.jobs[0].path, root_.file("prog/PrMovA.pdf"));
  // Captions and figures are drawn in separate passes, yet "Importo € 30,00 Costo Medio € 3,00000"
  // is expected in one piece: the match relies on words given by their place on the line, not in
  // drawing order.
  for (const char* expected : {"VITE [10]", "Riepilogo al: 15/03/24", "Fornitore principale:", "VENDITA Fattura n° 12 del 10/01/24",
                               "10+10", "8,10000", "40,50000", "ACQUISTO Fattura n° A/77 del 12/02/24",
                               "Importo € 30,00 Costo Medio € 3,00000", "Importo € 60,50", "BIANCHI Vend. ANNA", "Sconto", "Netto", "Pag. 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// An operator whose rights hide purchases and costs finds none in the print.
TEST_F(HistoryPrintTest, RightsThatHideCostsHideThemInThePrint) {
  const std::string text = PrintedBy("V", false);
  ASSERT_EQ(queue_.jobs.size(), 1u);
  EXPECT_NE(text.find("VENDITA Fattura n° 12 del 10/01/24"), std::string::npos) << text;
  EXPECT_NE(text.find("Importo € 60,50"), std::string::npos) << text;
  // The search is case-sensitive: the summary's fixed "Acquisto" caption is drawn whatever the
  // rights and does not match "ACQUISTO".
  for (const char* hidden : {"ACQUISTO", "APERTURA", "FORNITORE SPA", "3,00000", "Importo € 30,00"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
  EXPECT_EQ(text.find("Sconto"), std::string::npos);
}

// A drawing that fails prints nothing, not even an older file.
TEST_F(HistoryPrintTest, AFailedDrawingPrintsNoOlderFile) {
  // The stale file gives the last check its meaning: it has to be gone, not merely left unprinted.
  testing_support::WriteFileBytes(root_.file("prog/PrMovA.pdf"), "vecchio");
  env_.fontFolder = root_.file("nessuna/");
  EXPECT_FALSE(PrintHistory({}, {}, env_, false, 0, queue_));
  EXPECT_TRUE(queue_.jobs.empty());
  EXPECT_FALSE(std::filesystem::exists(root_.file("prog/PrMovA.pdf")));
}

}  // namespace
}  // namespace itemhistory
