// The document form's labels reach the label printer: a DDT of 66 pieces
// received prints two sheets, each one A4 page whose barcodes scan as the item code.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "documents/form/doc_print.h"
#include "documents/form/form_test_support.h"
#include "documents/rows/doc_actions.h"
#include "itemhistory/itemhistory_test_support.h"
#include "itemhistory/itlabel.h"
#include "items/core/barcode.h"
#include "pdf/test_support.h"

namespace documents::form {
namespace {

using testsupport::FormTest;

class DocumentLabelsTest : public FormTest {};

TEST_F(DocumentLabelsTest, AReceivedDdtOf66PiecesPrintsTwoSheets) {
  // Without the barcode reader the test is skipped, not failed.
  if (pdf_test::Run("command -v zbarimg").empty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  AddItem("9", 100, 100);
  const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"9", 66, 1}});
  MoviformLogic form;
  form.Open(Params("A", "D", recno));
  itemhistory::LabelEnv labelEnv;
  labelEnv.fontFolder = pdf_test::InstallFolder();
  labelEnv.programFolder = folders_.program;
  // The default printer differs from the chosen one, so a job on "Etichette" proves that the
  // choice was followed.
  labelEnv.printers = {{"Laser", "", "", "", ""}, {"Etichette", "", "", "", ""}};
  labelEnv.defaultPrinter = "Laser";
  itemhistory::testsupport::RecordingQueue queue;
  DocPrintEnv env;
  // Stands between the form and the label printer. It holds labelEnv and queue by reference, so
  // both must outlive env.
  env.labels = [&](const std::string& job, const std::string& printer, const std::vector<LabelRecord>& entries,
                   int type, int start) { itemhistory::PrintLabels(job, printer, entries, type, start, labelEnv, queue); };
  // A fixed time makes the file names below predictable.
  env.seconds = [] { return 4321L; };
  ActionChoice choice;
  choice.LDIALOGOK = true;
  choice.NGESTIONE = documents::kActionPrint;
  choice.LSTAMPA = true;
  choice.NTLAB = 1;
  choice.CPRINTER = "Etichette";
  PrintDocument(form, choice, env);
  // A sheet takes 65 labels, so 66 pieces give one full sheet and one with a single label.
  ASSERT_EQ(queue.jobs.size(), 2u);
  const std::string ean = "CODE-128:9";
  for (const auto& job : queue.jobs) {
    SCOPED_TRACE(job.path);
    EXPECT_EQ(job.queue, "Etichette");
    EXPECT_EQ(pdf_test::Run("qpdf --show-npages '" + job.path + "'"), "1\n");
    int status = 0;
    pdf_test::Run("pdftoppm -r 300 -gray -singlefile -png '" + job.path + "' '" + job.path + "'", &status);
    ASSERT_EQ(status, 0);
    // The whole output is compared, so any other code read on the sheet fails the check.
    EXPECT_EQ(pdf_test::Run("zbarimg -q '" + job.path + ".png'"), ean + "\n");
  }
  EXPECT_EQ(queue.jobs[0].path, folders_.program + "Labels4321_1.pdf");
  // The number behind the underscore is the sheet's first label: 1, then 66.
  EXPECT_EQ(queue.jobs[1].path, folders_.program + "Labels4321_66.pdf");
  // The second sheet holds one label: the 66th piece.
  const std::string text = pdf_test::PdfText(queue.jobs[1].path);
  // The first and the last hit are the same place when the text stands there once.
  EXPECT_EQ(text.find("ARTICOLO 9"), text.rfind("ARTICOLO 9"));
  form.ABBANDONA();
}

}  // namespace
}  // namespace documents::form
