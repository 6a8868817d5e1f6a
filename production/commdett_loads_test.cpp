#include "production/commdett_loads.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "documents/form/form_test_support.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commvo.h"
#include "plant/upcomm.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_browser_model.h"
#include "platform/rt/text.h"
#include "production/commmain.h"
#include "production/core/job_docs.h"

namespace production {
namespace {

using documents::form::testsupport::Code;
using documents::testsupport::N;
using documents::testsupport::T;
using Event = rt::RecordingSink::Event;

class CommdettLoadsTest : public documents::form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_,
                                  {"COMMESSE", "COMMVO", "COMMPA", "COMMPA_V", "EXTCOM", "STATIN", "STDETT"});
    jobs_ = std::make_unique<plant::COMMESSE>();
    JobHeader h;
    h.inizio = shell::DEMODAY();
    h.descriz = "LOTTO TELAI";
    h.nome = kInternalCustomer;
    EXPECT_EQ(SaveJobHeader(*jobs_, recno_, job_, h, shell::Glob().workingYear), JobSave::kWritten);
    plant::COMMVO rows;
    for (int i = 1; i <= 2; ++i) {
      uint32_t row = 0;
      CompositionRow r;
      r.comp = std::to_string(i);
      r.voce = i == 1 ? "TELAIO" : "RUOTA";
      r.un = "PZ";
      r.qta = 2;
      EXPECT_TRUE(SaveCompositionRow(rows, job_, row, r));
    }
  }
  void TearDown() override {
    SetWorkSheetWindow({});
    FormTest::TearDown();
  }

  // A stored document of the job order with its header's figures.
  uint32_t JobDocument(const std::string& causale, double importo, double iva, double sconto = 0) {
    const uint32_t recno = AddDocument(causale, "ROSSI SPA", {});
    documents::MOVIDOC h;
    h.GoTo(recno);
    EXPECT_TRUE(h.RLock() && h.COMPROT(job_) && h.IMPORTO(importo) && h.IVA(iva) && h.SCONTO(sconto) && h.Commit());
    h.Unlock();
    return recno;
  }

  static QString Cell(gui::DataBrowser* list, int row, int column) {
    return list->model()->data(list->model()->index(row, column)).toString().trimmed();
  }
  static int Rows(gui::DataBrowser* list) { return list->model()->rowCount(); }
  static bool Enabled(COMMDETT& w, const char* name) { return w.findChild<QPushButton*>(name)->isEnabled(); }
  static QString Tip(COMMDETT& w, const char* name) { return w.findChild<QPushButton*>(name)->toolTip(); }

  std::unique_ptr<plant::COMMESSE> jobs_;
  uint32_t recno_ = 0;
  std::string job_;
};

// The loads and unloads tabs list the job order's documents by sub-tab,
// with the totals under the list and the bar's buttons following the list;
// the work sheets wait for their window.
TEST_F(CommdettLoadsTest, TheTabsListTheJobOrdersDocumentsAndSetTheButtons) {
  JobDocument("BAO", 10, 2.2);
  JobDocument("BAO", 20, 4.4);
  JobDocument("BAD", 30, 6.6);
  JobDocument("BAF", 100, 22, 10);
  JobDocument("BVD", 40, 8.8);
  JobDocument("BVF", 50, 11);
  AddDocument("BAF", "ROSSI SPA", {});  // of no job order
  for (const char* n : {"1", "2"}) {
    Add("STATIN", {{"COMPROT", T(job_)}, {"NUMDOC", T(rt::PadL(n, 12))}, {"RESPON", T("BIANCHI")}, {"ORE", N(3)}});
  }
  COMMDETT w(nullptr, *jobs_, recno_);
  JobDocumentsTab* loads = w.Loads();
  ASSERT_NE(loads, nullptr);
  w.Tabs()->setCurrentWidget(loads);
  // Nothing chosen yet: the purchase invoices, their totals under the discount.
  EXPECT_EQ(loads->SubTabs()->currentWidget(), loads->Page(kInvoices));
  JobDocsPage* invoices = loads->Page(kInvoices);
  ASSERT_EQ(Rows(invoices->List()), 1);
  EXPECT_EQ(Cell(invoices->List(), 0, 5), "109,80");
  EXPECT_EQ(invoices->T_TOT()->text(), "109,80");
  EXPECT_EQ(invoices->T_IMPORTO()->text(), "90,00");
  EXPECT_FALSE(loads->CompileButton()->isEnabled());
  EXPECT_TRUE(Enabled(w, "AGGIUNGI") && Enabled(w, "DETTAGLIO") && Enabled(w, "RIMUOVI"));
  EXPECT_TRUE(Tip(w, "AGGIUNGI").endsWith("Nuovo documento"));
  // The orders.
  loads->SubTabs()->setCurrentWidget(loads->Page(kOrders));
  EXPECT_EQ(Rows(loads->Page(kOrders)->List()), 2);
  EXPECT_EQ(loads->Page(kOrders)->T_TOT()->text(), "36,60");
  EXPECT_TRUE(loads->CompileButton()->isEnabled());
  // The work sheets: two, and no window to open them yet.
  loads->SubTabs()->setCurrentWidget(loads->Sheets());
  EXPECT_EQ(Rows(loads->Sheets()->List()), 2);
  EXPECT_FALSE(Enabled(w, "AGGIUNGI"));
  EXPECT_FALSE(Enabled(w, "DETTAGLIO"));
  EXPECT_TRUE(Enabled(w, "RIMUOVI"));
  EXPECT_TRUE(Tip(w, "AGGIUNGI").endsWith("non ancora disponibile"));
  std::vector<std::pair<int, std::string>> opened;
  SetWorkSheetWindow([&](QWidget*, data::DataTable& sheets, int mode, const std::string& comprot) {
    opened.emplace_back(mode, rt::AllTrim(sheets.Text("NUMDOC")) + "@" + comprot);
  });
  loads->FILTRA();
  EXPECT_TRUE(Enabled(w, "AGGIUNGI") && Enabled(w, "DETTAGLIO"));
  loads->Sheets()->List()->selectRow(1);
  w.DETTAGLIO();
  w.AGGIUNGI();
  EXPECT_EQ(opened, (std::vector<std::pair<int, std::string>>{{3, "2@" + job_}, {0, "2@" + job_}}));
  // The unloads tab: the sales invoice alone, then the sales DDT.
  JobDocumentsTab* unloads = w.Unloads();
  w.Tabs()->setCurrentWidget(unloads);
  EXPECT_EQ(Rows(unloads->Page(kInvoices)->List()), 1);
  EXPECT_EQ(unloads->Page(kInvoices)->T_TOT()->text(), "61,00");
  unloads->SubTabs()->setCurrentWidget(unloads->Page(kTransport));
  EXPECT_EQ(Rows(unloads->Page(kTransport)->List()), 1);
  EXPECT_EQ(Cell(unloads->Page(kTransport)->List(), 0, 5), "48,80");
  // Back on the composition rows, the buttons act on them once more.
  w.Tabs()->setCurrentIndex(0);
  EXPECT_TRUE(Enabled(w, "AGGIUNGI"));
  EXPECT_TRUE(Tip(w, "AGGIUNGI").endsWith("Nuovo componente"));
  w.ABBANDONA();
}

// An empty sub-tab leaves detail and remove off, and a new job order's tabs
// list nothing.
TEST_F(CommdettLoadsTest, AnEmptyListOffersOnlyANewDocument) {
  COMMDETT w(nullptr, *jobs_, recno_);
  w.Tabs()->setCurrentWidget(w.Unloads());
  EXPECT_EQ(Rows(w.Unloads()->Page(kInvoices)->List()), 0);
  EXPECT_EQ(w.Unloads()->Page(kInvoices)->T_TOT()->text(), "0,00");
  EXPECT_TRUE(Enabled(w, "AGGIUNGI"));
  EXPECT_FALSE(Enabled(w, "DETTAGLIO"));
  EXPECT_FALSE(Enabled(w, "RIMUOVI"));
  w.DETTAGLIO();
  w.RIMUOVI();
  EXPECT_TRUE(sink_.Entries().empty());
  w.ABBANDONA();
}

}  // namespace
}  // namespace production
