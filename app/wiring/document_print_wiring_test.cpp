// The document lists reach the document printing: a payment record opens the
// payments window, the batch issue's new documents are drawn by the document
// printer in the run's mode, and the summary is drawn from its work table.
#include "app/wiring/document_print_wiring.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "base/globals.h"
#include "documents/autodoc/autodoc.h"
#include "documents/print/movipaga.h"
#include "documents/print/print_test_support.h"
#include "documents/store/movidoc.h"

namespace {

namespace fs = std::filesystem;
using documents::testsupport::N;
using documents::testsupport::T;

// Hooks() fills a fresh set at each call and registers nothing program-wide, so the tests call the
// print hooks directly on the tables and folders of PrintTest.
class DocumentPrintWiringTest : public documents::testsupport::PrintTest {
 protected:
  documents::lists::ListHooks Hooks() {
    documents::lists::ListHooks hooks;
    wiring::AddDocumentPrints(hooks);
    return hooks;
  }
};

// The payments window is modal and blocks the test inside OpenPayments, so a timer has to find it,
// note its title and accept it.
TEST_F(DocumentPrintWiringTest, PaymentRecordOpensThePaymentsWindowAndTheListFollowsItsSave) {
  AddDoc("1", "BVF", "10", {{"IMPORTO", N(100)}, {"IVA", N(22)}});
  const uint32_t pay = AddDoc("2", "PVF", "10", {{"IMPORTO", N(50)}});
  documents::MOVIDOC docs;
  docs.GoTo(pay);
  std::vector<uint32_t> shownOn;
  documents::lists::FormArgs args;
  args.side = "V";
  args.payment = true;
  args.recno = pay;
  args.filtra = [&](uint32_t recno) { shownOn.push_back(recno); };
  std::string title;
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&title, poll] {
    // Until the window is up the function arms itself again every 10 ms, which is why it needs a
    // pointer to itself.
    auto* window = qobject_cast<documents::MOVIPAGA*>(QApplication::activeModalWidget());
    if (window == nullptr) {
      QTimer::singleShot(10, *poll);
      return;
    }
    title = window->windowTitle().toStdString();
    window->accept();
  };
  // Armed before the call below, which returns only after the poll has accepted the window.
  QTimer::singleShot(0, *poll);
  wiring::OpenPayments(docs, args);
  EXPECT_EQ(title, "Incassato BIANCHI");
  // One save brings exactly one call, with the payment's record and not that of invoice "1".
  EXPECT_EQ(shownOn, std::vector<uint32_t>{pay});
}

TEST_F(DocumentPrintWiringTest, BatchIssuePrintsItsNewDocumentsInTheRunsMode) {
  // Protocol 11 and document number 15 differ on purpose of the check below: the file is named
  // after the number, fattura15, and the row is tied to the document by "11".
  const uint32_t inv = AddDoc("11", "BVF", "15");
  AddDocLine("FPROT", "11",
             {{"CODICE", T("ART1")}, {"DESCRIZ", T("Lastra float")}, {"QTA", N(2)}, {"LISTUFF", N(50)},
              {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}, {"TIPO", T("I")}, {"UNITA", T("MQ")}});
  documents::AutoDocOutcome outcome;
  outcome.created.push_back({inv, "11", 0});
  outcome.printMode = 0;  // files only: drawn and attached, nothing opened
  Hooks().autodocHandOff.print(outcome, documents::AutoDocOptions{});
  // The same PDF is expected twice, in the program folder and as an attachment in the year's doc
  // folder.
  EXPECT_TRUE(fs::exists(folders_.program + "fattura15_2024.pdf"));
  EXPECT_TRUE(fs::exists(folders_.year + "doc/fattura15_2024.pdf"));
}

TEST_F(DocumentPrintWiringTest, SummaryAndStatisticsAreDrawnAndAnUnknownReportIsNot) {
  shell::Glob().settings.expDat = folders_.program;  // the summary's CSV copy goes beside it
  const std::string file = folders_.program + "RiepFatt.pdf";
  EXPECT_TRUE(Hooks().drawSummary("RIEPFA", file, {"01/01/24", "31/12/24", "T"}));
  EXPECT_TRUE(fs::exists(file));
  // Only two parameters, so this call also runs the default of sales for a missing third one.
  EXPECT_TRUE(Hooks().drawSummary("UTILFA", folders_.program + "UtilFatt.pdf", {"01/01/24", "31/12/24"}));
  // A name that matches no report falls through to false, even though the summary table opens.
  EXPECT_FALSE(Hooks().drawSummary("ALTRO", folders_.program + "Altro.pdf", {}));
  // Checks only that the reprint hook is set; it is not run here.
  EXPECT_TRUE(Hooks().reprint);
}

}  // namespace
