#include "production/commdett_loads.h"

#include "production/commdett_parts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "documents/form/conversion_note.h"
#include "documents/form/dead_conversion_test_support.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/form/form_window_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lists/compilaord.h"
#include "documents/lines/giormag.h"
#include "documents/rows/doc_actions.h"
#include "pricing/sconto.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commvo.h"
#include "plant/upcomm.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_browser_model.h"
#include "platform/rt/text.h"
#include "items/core/qta4sede.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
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
    SetWorkSheetWindow(window_);
    FormTest::TearDown();
  }

  WorkSheetWindow window_ = CurrentWorkSheetWindow();  // the real one, put back at the end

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
  // The work sheets: two, and no window to open them.
  SetWorkSheetWindow({});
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

// A document made from a tab of the window: the new button opens the form,
// which the test fills and saves as the user would.
documents::form::MoviformLogic& NewDocument(COMMDETT& w, JobDocumentsTab* tab, char kind) {
  w.Tabs()->setCurrentWidget(tab);
  tab->SubTabs()->setCurrentWidget(tab->Page(kind));
  const auto before = w.findChildren<documents::form::MOVIFORM*>();
  w.AGGIUNGI();
  const auto after = w.findChildren<documents::form::MOVIFORM*>();
  EXPECT_EQ(after.size(), before.size() + 1);
  return after.back()->Logic();
}

struct PartFigures {
  std::string part;
  double qta = 0, costStd = 0, qtae = 0, costoe = 0;
  friend bool operator==(const PartFigures&, const PartFigures&) = default;
};
void PrintTo(const PartFigures& p, std::ostream* os) {
  *os << "{" << p.part << " std " << p.qta << "/" << p.costStd << " eff " << p.qtae << "/" << p.costoe << "}";
}

// What a document page shows against its documents' lines on disk: per row
// the list's total and the lines' net amounts with VAT; the page's total
// and the sum of the rows.
void ExpectPageAgreesWithTheLines(JobDocsPage* page, int rows) {
  SCOPED_TRACE(page->objectName().toStdString());
  gui::DataBrowser* list = page->List();
  ASSERT_EQ(list->model()->rowCount(), rows);
  documents::MOVIDOC& headers = page->Table();
  double sum = 0;
  int r = 0;
  for (headers.GoTop(); !headers.Eof(); headers.Skip(), ++r) {
    const double shown = rt::ValItalian(list->model()->data(list->model()->index(r, 5)).toString().toStdString());
    double net = 0, vat = 0;
    documents::GIORMAG lines({}, true, true);
    ASSERT_TRUE(lines.SelectDocument(headers.CAUSALE(), headers.NUMPROT()));
    for (; !lines.Eof(); lines.Skip()) {
      const double amount = lines.QTA() * pricing::TOTSCN(lines.LISTUFF(), 1, lines.SCONTO());
      net += amount;
      vat += amount * lines.ALI_IVA() / 100;
    }
    EXPECT_DOUBLE_EQ(rt::Round(headers.IMPORTO(), 2), rt::Round(net, 2)) << headers.CAUSALE();
    EXPECT_DOUBLE_EQ(shown, rt::Round(rt::Round(net, 2) + rt::Round(vat, 2), 2)) << headers.CAUSALE();
    sum += shown;
  }
  EXPECT_EQ(r, rows);
  EXPECT_DOUBLE_EQ(rt::ValItalian(page->T_TOT()->text().toStdString()), rt::Round(sum, 2));
}

// A job order with two composition rows, row 1 a product whose bill gave it
// material M (8 at 5.00) and the step MONTAGGIO (4 hours at 20.00), written
// here as the bill's copy leaves them. Charged
// to it: a purchase DDT of 10 M at 5.00, an internal load back from it of
// 4 M at 5.00, a sales DDT of row 1, 3 hours of the step from a work sheet,
// a purchase invoice of 2 M at 6.00. The summary shows for M 8 and 40.00
// standard against 10 - 4 + 2 = 8 and 50 - 20 + 12 = 42.00 effective, for
// the step 4 and 80.00 against 3 and 60.00; row 1 has 1 delivered; every
// document list agrees with the lines on disk.
TEST_F(CommdettLoadsTest, TheSummaryAndTheListsFollowTheDocumentsOfTheJobOrder) {
  AddItem("7", 0, 0);
  const std::string key = plant::JobKey(job_, 20);
  Add("COMMPA", {{"CODICE", T(key)}, {"COMPON", T(Code("7"))}, {"DESCRIZ", T("MATERIALE M")}, {"TIPO", T("I")},
                 {"UM", T("PZ")}, {"QTA", N(8)}, {"COSTO_ULT", N(5)}});
  Add("COMMPA", {{"CODICE", T(key)}, {"COMPON", T("LAV01")}, {"DESCRIZ", T("MONTAGGIO")}, {"TIPO", T("P")},
                 {"UM", T("H")}, {"QTA", N(4)}, {"COSTO_ULT", N(20)}});
  COMMDETT w(nullptr, *jobs_, recno_);
  {
    documents::form::MoviformLogic& ddt = NewDocument(w, w.Loads(), kTransport);
    EXPECT_EQ(ddt.State().CCOMPROT, job_);
    ddt.State().ctl.CCBNOME = "VERDI FORNITURE";
    ASSERT_TRUE(ddt.SALVARIGA(Code("7"), 10, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_EQ(ddt.SaveByKey(), "");
    EXPECT_EQ(ddt.State().CCAUS, "BAD");
  }
  {
    auto back = std::make_unique<documents::form::MoviformLogic>();
    Add("CAUSALTR", {{"DESCRIZ", T("RIENTRO DA COMMESSA")}, {"CAUSALE", T("_IC")}});
    documents::form::FormParams p = Params("I", "C");
    p.opener = documents::form::kOpenerOtherMovements;
    p.comprot = job_;
    back->Open(p);
    back->State().ctl.CCBCAUSALE = "RIENTRO DA COMMESSA";
    back->LISTBOXSELECT("CCBCAUSALE");
    back->State().ctl.CCBNOME = "ROSSI SPA";
    ASSERT_TRUE(back->SALVARIGA(Code("7"), 4, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_EQ(back->SaveByKey(), "");
    EXPECT_EQ(back->State().CCAUS, "_IC");
  }
  {
    documents::form::MoviformLogic& sale = NewDocument(w, w.Unloads(), kTransport);
    // Saved while the composition rows are shown: their buttons stay theirs.
    w.Tabs()->setCurrentIndex(0);
    sale.State().ctl.CCBNOME = "ROSSI SPA";
    documents::form::OutOfStockRow row;
    row.description = "1 TELAIO";
    row.quantity = 1;
    row.price = 100;
    row.vatCode = "22";
    row.vatRate = 22;
    row.kind = "V";
    row.comprot = job_;
    ASSERT_TRUE(sale.SALVAFUORI(row)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_EQ(sale.SaveByKey(), "");
    EXPECT_TRUE(Enabled(w, "DETTAGLIO") && Enabled(w, "RIMUOVI"));
    EXPECT_TRUE(Tip(w, "DETTAGLIO").endsWith("Dettaglio componente"));
  }
  ASSERT_EQ(plant::UPCOMM("A", "", job_, "P", "LAV01", "MONTAGGIO", "H", 3, 60), plant::UpcommResult::kBooked);
  {
    documents::form::MoviformLogic& invoice = NewDocument(w, w.Loads(), kInvoices);
    invoice.State().ctl.CCBNOME = "VERDI FORNITURE";
    invoice.State().ctl.CNUMDOC = "77";
    invoice.State().ctl.CDATADOC = invoice.State().ctl.CDATAPROT;
    ASSERT_TRUE(invoice.SALVARIGA(Code("7"), 2, 6)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_EQ(invoice.SaveByKey(), "");
  }
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));

  // The summary tab.
  auto* summaryTab = w.findChild<TCCOMM_RIEPILOGO*>("TCCOMM_RIEPILOGO");
  ASSERT_NE(summaryTab, nullptr);
  w.Tabs()->setCurrentWidget(summaryTab);
  gui::DataBrowser* summary = summaryTab->Browser();
  std::vector<PartFigures> shown;
  for (int r = 0; r < summary->model()->rowCount(); ++r) {
    auto cell = [&](int c) { return summary->model()->data(summary->model()->index(r, c)).toString().trimmed(); };
    auto number = [&](int c) { return rt::ValItalian(cell(c).toStdString()); };
    shown.push_back({cell(0).toStdString(), number(3), number(5), number(4), number(6)});
  }
  EXPECT_EQ(shown, (std::vector<PartFigures>{{"7", 8, 40, 8, 42}, {"LAV01", 4, 80, 3, 60}}));
  // Row 1 delivered once, on the composition tab too.
  plant::COMMVO rows({}, true, true);
  rows.SetOrder("PROT");
  ASSERT_TRUE(rows.Seek(db::Value(plant::JobKey(job_, 12) + "    1")));
  EXPECT_EQ(rows.QTAOK(), 1);
  w.Tabs()->setCurrentIndex(0);
  EXPECT_EQ(Cell(w.Rows(), 0, 7), "1");  // "Mancante": 1 of 2 still to deliver
  EXPECT_EQ(Cell(w.Rows(), 1, 7), "2");

  // The document lists.
  w.Tabs()->setCurrentWidget(w.Loads());
  for (char kind : {kTransport, kInvoices}) {
    w.Loads()->SubTabs()->setCurrentWidget(w.Loads()->Page(kind));
    ExpectPageAgreesWithTheLines(w.Loads()->Page(kind), 1);
  }
  w.Tabs()->setCurrentWidget(w.Unloads());
  w.Unloads()->SubTabs()->setCurrentWidget(w.Unloads()->Page(kTransport));
  // The sales DDT and the internal load back, made from this tab's side.
  ExpectPageAgreesWithTheLines(w.Unloads()->Page(kTransport), 2);
  w.ABBANDONA();
}

// From the Carico tab: a DDT deleted through the remove button takes its
// line back out of the job order; "Compila ordini" proposes the material
// still short, and the order written from the proposal lists under
// "Ordini", charged to the job order.
TEST_F(CommdettLoadsTest, ADocumentIsDeletedAndAnOrderCompiledFromTheLoadsTab) {
  AddItem("7", 0, 0);
  const std::string key = plant::JobKey(job_, 20);
  Add("COMMPA", {{"CODICE", T(key)}, {"COMPON", T(Code("7"))}, {"DESCRIZ", T("MATERIALE M")}, {"TIPO", T("I")},
                 {"UM", T("PZ")}, {"QTA", N(8)}, {"COSTO_ULT", N(5)}});
  auto effective = [] {
    plant::COMMPA t({}, true, true);
    t.GoTop();
    return std::pair{t.QTAE(), t.COSTOE()};
  };
  COMMDETT w(nullptr, *jobs_, recno_);
  {
    documents::form::MoviformLogic& ddt = NewDocument(w, w.Loads(), kTransport);
    ddt.State().ctl.CCBNOME = "VERDI FORNITURE";
    ASSERT_TRUE(ddt.SALVARIGA(Code("7"), 3, 5));
    ASSERT_EQ(ddt.SaveByKey(), "");
  }
  EXPECT_EQ(effective(), (std::pair{3.0, 15.0}));
  {
    // A document still open keeps the window.
    w.show();
    documents::form::MoviformLogic& open = NewDocument(w, w.Loads(), kTransport);
    w.ABBANDONA();
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Un documento della commessa è ancora aperto:\rchiuderlo prima di uscire."});
    EXPECT_TRUE(w.isVisible());
    sink_.Clear();
    open.ABBANDONA();
  }
  JobDocsPage* transport = w.Loads()->Page(kTransport);
  ASSERT_EQ(Rows(transport->List()), 1);
  sink_.AnswerNext(true);
  w.RIMUOVI();
  EXPECT_EQ(Rows(transport->List()), 0);
  EXPECT_EQ(effective(), (std::pair{0.0, 0.0}));
  EXPECT_FALSE(Enabled(w, "RIMUOVI"));

  w.Loads()->SubTabs()->setCurrentWidget(w.Loads()->Page(kOrders));
  const auto before = w.findChildren<documents::lists::COMPILAORD*>();
  w.Loads()->CompileButton()->click();
  const auto after = w.findChildren<documents::lists::COMPILAORD*>();
  ASSERT_EQ(after.size(), before.size() + 1);
  documents::lists::COMPILAORD* dialog = after.back();
  ASSERT_EQ(dialog->Rows().size(), 1u);
  EXPECT_DOUBLE_EQ(dialog->Rows()[0].qta, 8);
  dialog->SelectRow(0);
  dialog->CBOK()->click();
  dialog->SALVA();
  JobDocsPage* orders = w.Loads()->Page(kOrders);
  ASSERT_EQ(Rows(orders->List()), 1);
  EXPECT_EQ(rt::RTrim(orders->Table().COMPROT()), job_);
  EXPECT_EQ(orders->T_IMPORTO()->text(), "40,00");
  w.ABBANDONA();
}

// The remove button of the unloads tab meets the DDT of a job order's
// conversion not concluded. Left half made by a stopped program, the
// conversion is undone first, which takes the DDT away: the order stands as
// before with its lines, never a deletion that takes the order's lines with
// the DDT's. Under way on a workstation, the DDT stays and the user is told
// which document it is.
TEST_F(CommdettLoadsTest, TheDdtOfAConversionNotConcludedIsUndoneOrKeptNeverDeletedFromTheTab) {
  AddItem("1", 20, 40);
  auto jobOrder = [this] {
    const uint32_t recno = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 5, "", "I", "O"}});
    documents::MOVIDOC h;
    EXPECT_TRUE(h.GoTo(recno) && h.RLock() && h.COMPROT(job_) && h.Commit());
    h.Unlock();
    return recno;
  };
  // The order turned into a DDT from the job order's window.
  auto toDdt = [this](uint32_t order) {
    auto form = std::make_unique<documents::form::MoviformLogic>();
    documents::form::FormParams p = Params("V", "O", order);
    p.opener = documents::form::kOpenerJobUnload;
    p.comprot = job_;
    form->Open(p);
    documents::form::DocManEnv env;
    env.dialogs = [](const std::string&, const documents::form::ActionRequest&) {
      documents::form::ActionChoice c;
      c.LDIALOGOK = true;
      c.NGESTIONE = documents::kActionToDdt;
      return std::optional<documents::form::ActionChoice>(c);
    };
    documents::form::GESTIONE(*form, env);
    EXPECT_EQ(form->State().CCAUS, "BVD");
    return form;
  };
  // Every question answered yes; the information and warnings told.
  auto remove = [](COMMDETT& w) {
    rt::RecordingSink yes(rt::RecordingSink::Unscripted::UseDefault);
    for (int i = 0; i < 3; ++i) yes.AnswerNext(true);
    const rt::ScopedMessageSink scoped(yes);
    w.RIMUOVI();
    return std::pair{yes.Texts(Event::Information), yes.Texts(Event::Warning)};
  };
  COMMDETT w(nullptr, *jobs_, recno_);
  w.Tabs()->setCurrentWidget(w.Unloads());
  w.Unloads()->SubTabs()->setCurrentWidget(w.Unloads()->Page(kTransport));
  JobDocsPage* transport = w.Unloads()->Page(kTransport);

  const uint32_t stopped = jobOrder();
  const std::string before = documents::form::testsupport::ConversionBooks();
  ASSERT_EQ(testing_support::RunTogether(1, [&](int) { return toDdt(stopped) != nullptr ? 0 : 1; }),
            std::vector<int>{0});
  ASSERT_TRUE(documents::form::ConversionNoteOf(stopped));
  w.Unloads()->FILTRA();
  ASSERT_EQ(Rows(transport->List()), 1) << "the half-made DDT";
  {
    const auto [told, warnings] = remove(w);
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
    EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    if (!told.empty()) {
      EXPECT_NE(told[0].find("Conversione interrotta"), std::string::npos) << told[0];
    }
    EXPECT_FALSE(documents::form::ConversionNoteOf(stopped));
    EXPECT_EQ(documents::form::testsupport::ConversionBooks(), before);
    EXPECT_EQ(Rows(transport->List()), 0);
  }

  const uint32_t underWay = jobOrder();
  auto form = toDdt(underWay);
  const std::string held = documents::form::testsupport::ConversionBooks();
  w.Unloads()->FILTRA();
  ASSERT_EQ(Rows(transport->List()), 1) << "the DDT at work";
  const auto [told, warnings] = remove(w);
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find(" di ROSSI SPA fa parte di una conversione"), std::string::npos) << warnings[0];
  EXPECT_EQ(documents::form::testsupport::ConversionBooks(), held);
  EXPECT_EQ(Rows(transport->List()), 1);
  sink_.AnswerNext(true);  // the conversion abandoned
  form->ABBANDONA();
  w.ABBANDONA();
}

// Materials taken onto the job order from its own window, by keys: Carichi
// > DDT, a new "SCARICO A COMMESSA" names the job order fixed in its name
// box and asks only the site the stock leaves; reopened from the list, a
// row added to it is checked and taken at that same site. The stock per site
// and the job order's charge are read back from disk.
TEST_F(CommdettLoadsTest, AJobOrderUnloadMadeAndReopenedFromItsWindowMovesStockAtItsSite) {
  constexpr const char* kSite = "SEDE NORD";
  Add("ANAGRAFI", {{"NOME", T(kSite)}, {"T4", T("X")}});
  Add("CAUSALTR", {{"DESCRIZ", T("SCARICO A COMMESSA")}, {"CAUSALE", T("_IS")}});
  AddItem("1", 0, 0);
  {
    documents::form::MoviformLogic bought{documents::form::FormUi{}};
    documents::form::FormParams p = Params("A", "D");
    p.opener = documents::form::kOpenerDocuments;
    bought.Open(p);
    documents::form::testsupport::TypeHeader(bought, nullptr, "5", "VERDI FORNITURE", kSite);
    ASSERT_TRUE(bought.SALVARIGA(Code("1"), 10, 4));
    documents::form::testsupport::SaveToTheEnd(bought);
  }
  const auto atSite = [] { return warehouse::TESTQ4SEDE(Code("1"), kSite).qty; };
  const auto charged = [this] {
    plant::COMMPA parts({}, true, true);
    parts.SetOrder("CODICE");
    if (!parts.Seek(db::Value(plant::JobKey(job_, 20) + rt::PadR(Code("1"), 20))) || parts.Eof()) {
      return std::pair{0.0, 0.0};
    }
    return std::pair{parts.QTAE(), parts.COSTOE()};
  };
  ASSERT_EQ(atSite(), 10);
  const QString entry = QString::fromStdString(plant::JobNumberText(job_) + " LOTTO TELAI");

  COMMDETT w(nullptr, *jobs_, recno_);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Tabs()->setCurrentWidget(w.Loads());
  w.Loads()->SubTabs()->setCurrentWidget(w.Loads()->Page(kTransport));
  const auto typeRow = [](documents::form::MOVIFORM* form) {
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    ASSERT_TRUE(code->isEnabled());
    code->setFocus();
    QTest::keyClicks(code, "1");
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  };
  const auto formOpened = [&w](qsizetype before) -> QPointer<documents::form::MOVIFORM> {
    const auto forms = w.findChildren<documents::form::MOVIFORM*>();
    return forms.size() > before ? forms.back() : nullptr;
  };

  // A new one.
  qsizetype before = w.findChildren<documents::form::MOVIFORM*>().size();
  QTest::keyClick(&w, Qt::Key_F2);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QPointer<documents::form::MOVIFORM> form = formOpened(before);
  ASSERT_TRUE(form);
  form->activateWindow();
  ASSERT_NO_FATAL_FAILURE(documents::form::testsupport::Choose(form, "CCBCAUSALE", "SCARICO A COMMESSA"));
  auto* name = form->findChild<QComboBox*>("CCBNOME");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->currentText().trimmed().toStdString(), entry.toStdString());
  EXPECT_EQ(name->count(), 1) << "the job order is the window's";
  ASSERT_NO_FATAL_FAILURE(documents::form::testsupport::Choose(form, "CCBDEST", kSite));
  ASSERT_NO_FATAL_FAILURE(typeRow(form));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  EXPECT_EQ(atSite(), 9);
  EXPECT_EQ(StockOf("1").giacenza, 9);
  EXPECT_EQ(charged(), (std::pair{1.0, 4.0}));
  if (form) {
    sink_.AnswerNext(true);
    form->close();
  }
  documents::MOVIDOC h({}, true, true);
  h.SetOrder(0);
  ASSERT_TRUE(h.GoTo(h.LastRec()));
  EXPECT_EQ(h.CAUSALE(), "_IS");
  EXPECT_EQ(rt::AllTrim(h.COMPROT()), rt::AllTrim(job_));
  EXPECT_EQ(rt::RTrim(h.TONOME()), kSite);

  // Reopened from the list: one more of it.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Loads()->FILTRA();
  ASSERT_EQ(Rows(w.Loads()->Page(kTransport)->List()), 1);
  before = w.findChildren<documents::form::MOVIFORM*>().size();
  QTest::keyClick(&w, Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  form = formOpened(before);
  ASSERT_TRUE(form);
  form->activateWindow();
  EXPECT_EQ(form->findChild<QComboBox*>("CCBNOME")->currentText().trimmed().toStdString(), entry.toStdString());
  ASSERT_NO_FATAL_FAILURE(typeRow(form));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  EXPECT_EQ(atSite(), 8);
  EXPECT_EQ(StockOf("1").giacenza, 8);
  EXPECT_EQ(charged(), (std::pair{2.0, 8.0}));
  if (form) {
    sink_.AnswerNext(true);
    form->close();
  }
  w.ABBANDONA();
}

// A product load ("CARICO DA PRODUZIONE") made from the unloads tab by keys
// is listed in that tab, opens there by F3 and is deleted there by F6: the
// window that made it reaches it.
TEST_F(CommdettLoadsTest, ALoadMadeFromTheUnloadsTabIsListedOpenedAndDeletedThere) {
  constexpr const char* kSite = "SEDE NORD";
  Add("ANAGRAFI", {{"NOME", T(kSite)}, {"T4", T("X")}});
  Add("CAUSALTR", {{"DESCRIZ", T("CARICO DA PRODUZIONE")}, {"CAUSALE", T("_IC")}});
  AddItem("1", 0, 0);
  COMMDETT w(nullptr, *jobs_, recno_);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Tabs()->setCurrentWidget(w.Unloads());
  w.Unloads()->SubTabs()->setCurrentWidget(w.Unloads()->Page(kTransport));
  JobDocsPage* page = w.Unloads()->Page(kTransport);
  const auto formOpened = [&w](qsizetype before) -> QPointer<documents::form::MOVIFORM> {
    const auto forms = w.findChildren<documents::form::MOVIFORM*>();
    return forms.size() > before ? forms.back() : nullptr;
  };
  const auto closeForm = [this, &w](QPointer<documents::form::MOVIFORM>& form) {
    if (form) {
      sink_.AnswerNext(true);
      form->close();
    }
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  };

  qsizetype before = w.findChildren<documents::form::MOVIFORM*>().size();
  QTest::keyClick(&w, Qt::Key_F2);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QPointer<documents::form::MOVIFORM> form = formOpened(before);
  ASSERT_TRUE(form);
  form->activateWindow();
  ASSERT_NO_FATAL_FAILURE(documents::form::testsupport::Choose(form, "CCBCAUSALE", "CARICO DA PRODUZIONE"));
  ASSERT_NO_FATAL_FAILURE(documents::form::testsupport::Choose(form, "CCBDEST", kSite));
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << sink_.Texts(Event::Error).front();
  ASSERT_NO_FATAL_FAILURE(closeForm(form));
  documents::MOVIDOC h({}, true, true);
  h.SetOrder(0);
  ASSERT_TRUE(h.GoTo(h.LastRec()));
  const uint32_t made = h.RecNo();
  ASSERT_EQ(h.CAUSALE(), "_IC");
  EXPECT_EQ(rt::AllTrim(h.COMPROT()), rt::AllTrim(job_));
  EXPECT_EQ(StockOf("1").giacenza, 1);

  w.Unloads()->FILTRA();
  ASSERT_EQ(Rows(page->List()), 1) << "listed in the tab that made it";
  EXPECT_EQ(page->Table().RecNo(), made);
  before = w.findChildren<documents::form::MOVIFORM*>().size();
  QTest::keyClick(&w, Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  form = formOpened(before);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Logic().HeaderRecNo(), made);
  ASSERT_NO_FATAL_FAILURE(closeForm(form));

  w.Unloads()->FILTRA();
  sink_.Clear();
  sink_.AnswerNext(true);
  QTest::keyClick(&w, Qt::Key_F6);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u);
  documents::MOVIDOC disk({}, true, true);
  ASSERT_TRUE(disk.GoTo(made));
  EXPECT_TRUE(disk.Deleted());
  EXPECT_EQ(StockOf("1").giacenza, 0);
  EXPECT_EQ(Rows(page->List()), 0);
  w.ABBANDONA();
}

// "Compila ordini" by keys: the quantity the clerk types is the one ordered,
// whether the row was ticked before or after the typing.
TEST_F(CommdettLoadsTest, TheOrderTakesTheQuantityTypedWhateverTheOrderOfTickingAndTyping) {
  AddItem("7", 0, 0);
  Add("COMMPA", {{"CODICE", T(plant::JobKey(job_, 20))}, {"COMPON", T(Code("7"))}, {"DESCRIZ", T("MATERIALE M")},
                 {"TIPO", T("I")}, {"UM", T("PZ")}, {"QTA", N(10)}, {"COSTO_ULT", N(5)}});
  for (const bool tickFirst : {true, false}) {
    SCOPED_TRACE(tickFirst);
    COMMDETT w(nullptr, *jobs_, recno_);
    w.show();
    w.Loads()->SubTabs()->setCurrentWidget(w.Loads()->Page(kOrders));
    w.Loads()->CompileButton()->click();
    documents::lists::COMPILAORD* dialog = nullptr;
    for (auto* d : w.findChildren<documents::lists::COMPILAORD*>()) {
      if (d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->SelectRow(0);
    const auto tick = [&] {
      dialog->CBOK()->setFocus();
      QTest::keyClick(dialog->CBOK(), Qt::Key_Space);
    };
    const auto type = [&] {
      dialog->CQTA()->setFocus();
      dialog->CQTA()->selectAll();
      QTest::keyClicks(dialog->CQTA(), tickFirst ? "2" : "3");
      QTest::keyClick(dialog->CQTA(), Qt::Key_Tab);
    };
    if (tickFirst) {
      tick();
      type();
    } else {
      type();
      tick();
    }
    // The item names no supplier: the order waits for one, chosen by keys.
    dialog->CBFORN()->setFocus();
    QTest::keyClicks(dialog->CBFORN(), "VERDI");
    ASSERT_TRUE(dialog->Rows()[0].ticked);
    QTest::keyClick(dialog, Qt::Key_F5);
    w.ABBANDONA();
  }
  std::vector<double> ordered;
  documents::GIORMAG g({}, true, true);
  for (g.GoTop(); !g.Eof(); g.Skip()) {
    if (!rt::AllTrim(g.OPROT()).empty()) ordered.push_back(g.QTA());
  }
  EXPECT_EQ(ordered, (std::vector<double>{2, 3}));
}

}  // namespace
}  // namespace production
