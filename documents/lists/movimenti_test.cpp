#include "documents/lists/movimenti.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <fstream>
#include <tuple>
#include <vector>

#include "data/record_write.h"
#include "documents/form/docman.h"
#include "documents/form/form_commands.h"
#include "documents/form/form_test_support.h"
#include "documents/form/form_window_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lists/lists_test_support.h"
#include "documents/rows/doc_actions.h"
#include "platform/testing/wait_for.h"
#include "platform/testing/processes.h"
#include "tables/tables_gui_test_support.h"

namespace documents::lists {
namespace {

using testsupport::Header;

class MovimentiTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC"});
    AddHeader({"BVF", "ROSSI", "1", "G1"});
    AddHeader({"BVF", "BIANCHI", "2", "G2"});
    AddHeader({"BVD", "ROSSI", "3", "G1"});
    AddHeader({"BAF", "VERDI", "4"});
    AddHeader({"SAS", "VERDI", "5", "G5", "X"});
  }
  void TearDown() override {
    SetDocumentFormOpener({});
    SetMissingNature(false);
    SetGenericNatures({});
    testsupport::ListsTest::TearDown();
  }
  static std::string Picture(MOVIMENTI& w, const std::string& button) {
    return w.Button(button)->property("picture").toString().toStdString();
  }
};

TEST_F(MovimentiTest, OpensOnInvoicesAndAdaptsColumnsAndButtonsToTheTab) {
  MOVIMENTI sales("V");
  sales.UpdateButtons();
  EXPECT_EQ(sales.Tabs()->currentIndex(), static_cast<int>(Tab::kInvoices));
  EXPECT_EQ(sales.Tabs()->tabText(4), "Incassi");
  EXPECT_TRUE(sales.PaColumnShown());
  EXPECT_EQ(rt::AllTrim(sales.Table().NUMDOC()), "2");  // the last of the page
  EXPECT_FALSE(sales.ButtonEnabled("READBC"));
  EXPECT_EQ(Picture(sales, "FATTURAZIONE"), "STAMPA");
  // The reprint waits for the document printing.
  EXPECT_FALSE(sales.ButtonEnabled("FATTURAZIONE"));
  EXPECT_EQ(sales.Button("FATTURAZIONE")->toolTip(), "non ancora disponibile");

  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kDdt));
  sales.UpdateButtons();
  EXPECT_FALSE(sales.PaColumnShown());
  EXPECT_TRUE(sales.ButtonEnabled("READBC"));
  EXPECT_TRUE(sales.ButtonEnabled("FATTURAZIONE"));
  EXPECT_EQ(Picture(sales, "FATTURAZIONE"), "GESTIONE");
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kInvoices));
  EXPECT_TRUE(sales.PaColumnShown());

  // An empty page: nothing to open, delete, filter or issue.
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kCreditNotes));
  sales.UpdateButtons();
  for (const char* b : {"MODIFICA", "ELIMINA", "UNO_TUTTI", "UNO_TUTTI_DOC", "FATTURAZIONE"}) {
    EXPECT_FALSE(sales.ButtonEnabled(b)) << b;
  }

  MOVIMENTI purchases("A");
  EXPECT_EQ(purchases.Tabs()->tabText(4), "Pagamenti");
  EXPECT_FALSE(purchases.PaColumnShown());
  EXPECT_EQ(rt::AllTrim(purchases.Table().NUMDOC()), "4");
  purchases.Tabs()->setCurrentIndex(static_cast<int>(Tab::kOrders));
  EXPECT_FALSE(purchases.PaColumnShown());
  EXPECT_FALSE(purchases.Button("COMPILAO")->isHidden());
  // The picture a tab gives the button keeps naming the button's own key.
  EXPECT_EQ(purchases.Button("COMPILAO")->toolTip(), "F8 - Ordina articoli sottoscorta");
  purchases.Tabs()->setCurrentIndex(static_cast<int>(Tab::kDdt));
  EXPECT_TRUE(purchases.Button("COMPILAO")->isHidden());
  EXPECT_TRUE(sink_.Entries().empty());
}

// The print dialog a key brings up on the sales list is its page's: F8,
// the DDT reprint of the DDT page, pressed on the invoices' page before the
// buttons have followed the page, offers the invoices' print, never the DDT
// one.
TEST_F(MovimentiTest, ThePrintDialogOfAKeyIsThePagesOwn) {
  ListHooks hooks;
  hooks.reprint = [](MOVIMENTI&, MOVIDOC&, const std::vector<uint32_t>&, const RifattChoice&) {};
  SetListHooks(hooks);
  MOVIMENTI sales("V");
  sales.show();
  sales.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sales));
  for (const auto& [tab, key, title] : {std::tuple{Tab::kDdt, Qt::Key_F8, "Stampa DDT vendita"},
                                        std::tuple{Tab::kInvoices, Qt::Key_F8, "Stampa fatture vendita"}}) {
    sales.Tabs()->setCurrentIndex(static_cast<int>(tab));
    QString shown;
    const auto seen = tables::testsupport::WhenModal<QDialog>([&shown](QDialog* dialog) {
      shown = dialog->windowTitle();
      dialog->reject();
    });
    sales.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sales));
    QTest::keyClick(sales.Browser(), key);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(seen)) << title;
    EXPECT_EQ(shown.toStdString(), title);
  }
  SetListHooks({});
}

TEST_F(MovimentiTest, FiltersFollowTheCurrentRecordAndSurviveATabChange) {
  MOVIMENTI sales("V");
  sales.Table().GoTo(1);  // ROSSI's invoice
  sales.UNO_TUTTI();
  EXPECT_EQ(Picture(sales, "UNO_TUTTI"), "Tutti");
  EXPECT_EQ(Numbers(sales.Table()), std::vector<std::string>{"1"});
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kDdt));
  EXPECT_EQ(Numbers(sales.Table()), std::vector<std::string>{"3"});
  sales.Table().GoTop();
  sales.UNO_TUTTI();
  EXPECT_EQ(Picture(sales, "UNO_TUTTI"), "Uno");
  EXPECT_TRUE(sales.Filter().cfiltsog.empty());
}

TEST_F(MovimentiTest, TheFormsGetTheRecordAndTheSideWithoutOpenerNothingOpens) {
  {
    MOVIMENTI sales("V");
    sales.UpdateButtons();
    EXPECT_FALSE(sales.ButtonEnabled("NUOVO"));
    EXPECT_FALSE(sales.ButtonEnabled("MODIFICA"));
    EXPECT_EQ(sales.Button("NUOVO")->toolTip(), "non ancora disponibile");
  }
  std::vector<FormArgs> opened;
  SetDocumentFormOpener([&](MOVIDOC&, const FormArgs& a) { opened.push_back(a); });
  MOVIMENTI sales("V");
  sales.UpdateButtons();
  ASSERT_TRUE(sales.ButtonEnabled("MODIFICA"));
  sales.MODIFICA();
  sales.NUOVO();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].mode, 3);
  EXPECT_EQ(opened[0].recno, 2u);
  EXPECT_EQ(opened[0].side, "V");
  EXPECT_EQ(opened[0].kind, "F");
  EXPECT_EQ(opened[0].owner, &sales);
  EXPECT_EQ(opened[0].ownerName, "MOVIMENTI");
  EXPECT_EQ(opened[1].mode, 0);
  EXPECT_EQ(opened[1].recno, 0u);

  // An other movement reached through its group takes its own side; a
  // document, wherever the table stands, its own kind.
  sales.Table().GoTo(5);
  sales.EDITFORM(2);
  EXPECT_EQ(opened.back().side, "A");
  const uint32_t note = AddHeader({"BVN", "ROSSI", "1", "G1", "X"});
  sales.Table().GoTo(note);
  sales.EDITFORM(3);
  EXPECT_EQ(opened.back().kind, "N");
  EXPECT_EQ(opened.back().side, "V");

  // New on the Payments page, empty or not, opens nothing.
  opened.clear();
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kPayments));
  sales.NUOVO();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"L'incasso deve essere registrato dal documento a cui si riferisce."});

  // A form that saved brings the list back to its record.
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kInvoices));
  sales.SetRecGoto(1);
  sales.FILTRA();
  EXPECT_EQ(sales.Table().RecNo(), 1u);
}

// Another workstation, in its own process, deletes the invoice the list
// stands on: F3 opens nothing and the list stands on the next live
// invoice. A form that ends on a record deleted meanwhile leaves the list on
// the record it was opened from.
TEST_F(MovimentiTest, TheListNeverOpensADeletedDocument) {
  std::vector<FormArgs> opened;
  SetDocumentFormOpener([&](MOVIDOC&, const FormArgs& a) { opened.push_back(a); });
  MOVIMENTI sales("V");
  const auto deleteElsewhere = [](uint32_t recno) {
    return testing_support::RunTogether(1, [recno](int) {
             MOVIDOC theirs;
             return theirs.GoTo(recno) && data::DeleteRecord(theirs) == data::WriteResult::kWritten ? 0 : 1;
           }) == std::vector<int>{0};
  };
  ASSERT_TRUE(sales.Table().GoTo(1));
  ASSERT_TRUE(deleteElsewhere(1));
  sales.MODIFICA();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(sales.Table().RecNo(), 2u);
  EXPECT_FALSE(sales.Table().Deleted());

  sales.MODIFICA();
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_TRUE(deleteElsewhere(3));
  opened[0].filtra(3);
  EXPECT_EQ(sales.Table().RecNo(), 2u);
}

// Another workstation stores the totals of the invoice the clerk's list
// stands on: coming back to the list, the clerk sees them, on the same row.
TEST_F(MovimentiTest, ComingBackTheListShowsTheTotalsAnotherWorkstationStored) {
  MOVIMENTI sales("V");
  QLineEdit elsewhere;
  elsewhere.show();
  sales.show();
  sales.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sales));
  sales.Browser()->setFocus();
  const uint32_t invoice = sales.Table().RecNo();
  ASSERT_EQ(rt::AllTrim(sales.Table().NUMDOC()), "2");
  const auto shown = [&] {
    const QAbstractItemModel* rows = sales.Browser()->model();
    const int row = sales.Browser()->currentIndex().row();
    return rows->data(rows->index(row, 1)).toString().trimmed().toStdString() + " " +
           rows->data(rows->index(row, 4)).toString().trimmed().toStdString();
  };
  const std::string before = shown();
  ASSERT_EQ(testing_support::RunTogether(1,
                                         [invoice](int) {
                                           MOVIDOC theirs;
                                           return theirs.GoTo(invoice) &&
                                                          data::UpdateRecord(theirs,
                                                                             [](db::DbServer& t) {
                                                                               auto& d = static_cast<MOVIDOC&>(t);
                                                                               return d.IMPORTO(500) && d.IVA(110);
                                                                             }) == data::WriteResult::kWritten
                                                      ? 0
                                                      : 1;
                                         }),
            std::vector<int>{0});
  elsewhere.activateWindow();
  elsewhere.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  sales.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sales));
  QApplication::processEvents();
  EXPECT_NE(shown(), before);
  EXPECT_EQ(shown(), "2 610,00");
  EXPECT_EQ(sales.Table().RecNo(), invoice);
}

// The sales list over the real document form, as the clerk works them.
class MovimentiFormTest : public form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    SetDocumentFormOpener([this](MOVIDOC& table, const FormArgs& a) {
      form_ = form::EDITFORM(a.owner, testsupport::FormParamsOf(a), &table, a.filtra);
      ++opened_;
    });
  }
  void TearDown() override {
    SetDocumentFormOpener({});
    form::SetFormCommand("GESTIONE", {});
    FormTest::TearDown();
  }
  // Presses `key` in the active window and lets its work run.
  static void Key(QWidget* window, Qt::Key key) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window, key);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  }
  // What says a stored header's kind: its causale, its e-invoice type and
  // the kind's text.
  static std::string KindOnDisk(uint32_t recno) {
    MOVIDOC h({}, true, true);
    if (!h.GoTo(recno)) return "";
    return h.CAUSALE() + " " + rt::AllTrim(h.CODFAT()) + " " + rt::AllTrim(h.DCAUSAL());
  }
  QPointer<form::MOVIFORM> form_;
  int opened_ = 0;
};

// A credit note made from an invoice opened from the invoices' page and
// saved: the list stands on the invoice again, F3 opens the invoice as an
// invoice, and its F10 (the actions left unchosen) stores neither document
// as the other's kind.
TEST_F(MovimentiFormTest, AfterACreditNoteTheInvoicesPageOpensItsInvoice) {
  AddItem("1", 10, 100);
  const uint32_t invoice = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}}, "R", "1");
  int actions = 0;
  form::SetFormCommand("GESTIONE", [&actions](form::MOVIFORM& window) {
    form::ActionChoice c;
    c.LDIALOGOK = actions++ == 0;  // the credit note first, then nothing
    c.NGESTIONE = kActionToClosing;
    c.CDCAUSALE = "NOTA DI CREDITO";
    form::DocManEnv env;
    env.dialogs = [c](const std::string&, const form::ActionRequest&) { return std::optional<form::ActionChoice>(c); };
    form::GESTIONE(window.Logic(), env);
  });
  MOVIMENTI sales("V");
  sales.show();
  ASSERT_EQ(sales.Table().RecNo(), invoice);
  ASSERT_NO_FATAL_FAILURE(Key(&sales, Qt::Key_F3));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !form_.isNull(); }, "F3 opens the invoice"));
  ASSERT_NO_FATAL_FAILURE(Key(form_, Qt::Key_F10));
  ASSERT_EQ(form_->Logic().State().CCAUS, "BVN");
  const uint32_t note = form_->Logic().HeaderRecNo();
  for (int i = 0; i < 2 && form_ && !form_->Logic().Closed(); ++i) ASSERT_NO_FATAL_FAILURE(Key(form_, Qt::Key_F5));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return form_.isNull() || form_->Logic().Closed(); }, "F5 stores the note"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  const std::string invoiceKind = KindOnDisk(invoice);
  const std::string noteKind = KindOnDisk(note);
  ASSERT_EQ(invoiceKind.substr(0, 3), "BVF");
  ASSERT_EQ(noteKind.substr(0, 3), "BVN");
  EXPECT_EQ(sales.Table().RecNo(), invoice);

  ASSERT_NO_FATAL_FAILURE(Key(&sales, Qt::Key_F3));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return opened_ == 2 && form_; }, "F3 opens"));
  EXPECT_EQ(form_->Logic().HeaderRecNo(), invoice);
  EXPECT_EQ(form_->Logic().State().CTIPODOC, "F");
  ASSERT_NO_FATAL_FAILURE(Key(form_, Qt::Key_F10));
  EXPECT_EQ(actions, 2);
  ASSERT_NO_FATAL_FAILURE(Key(form_, Qt::Key_Escape));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return form_.isNull() || form_->Logic().Closed(); }, "Esc closes it"));
  EXPECT_EQ(KindOnDisk(invoice), invoiceKind);
  EXPECT_EQ(KindOnDisk(note), noteKind);
}

// F6 on a sales credit note that a refund of its own holds: the refusal
// names the refund; F6 on that refund, on the last page, asks about a
// refund, money going out, not a receipt.
TEST_F(MovimentiFormTest, F6OnARefundedCreditNoteNamesItsRefund) {
  using Event = rt::RecordingSink::Event;
  AddItem("1", 10, 100);
  const uint32_t note = AddDocument("BVN", "ROSSI SPA", {{"1", 1, 20}}, "R", "3");
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(note));
  const uint32_t refund = Add("MOVIDOC", {{"NUMPROT", form::testsupport::T(ProtocolKey("300"))},
                                          {"CAUSALE", form::testsupport::T("PVN")},
                                          {"NOME", form::testsupport::T("ROSSI SPA")},
                                          {"NUMDOC", form::testsupport::T(h.NUMDOC())},
                                          {"IDENTIPROT", form::testsupport::T(h.NUMPROT())},
                                          {"IMPORTO", form::testsupport::N(-20)},
                                          {"DATAPROT", db::Value(Day(3, 8))},
                                          {"DATADOC", db::Value(h.DATADOC())}});
  MOVIMENTI sales("V");
  sales.show();
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kCreditNotes));
  ASSERT_EQ(sales.Table().RecNo(), note);
  ASSERT_NO_FATAL_FAILURE(Key(&sales, Qt::Key_F6));
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La Nota di Credito ha rimborsi registrati per € 20,00,\rimpossibile "
                                     "effettuare la cancellazione:\rRimborso del " +
                                     rt::DTOC(Day(3, 8), true) + " di € 20,00"});
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kPayments));
  ASSERT_EQ(sales.Table().RecNo(), refund);
  sink_.AnswerNext(false);
  ASSERT_NO_FATAL_FAILURE(Key(&sales, Qt::Key_F6));
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Il rimborso sarà cancellato.\rConfermi ?"});
  MOVIDOC disk({}, true, true);
  for (const uint32_t r : {note, refund}) {
    ASSERT_TRUE(disk.GoTo(r));
    EXPECT_FALSE(disk.Deleted());
  }
}

// The list's filters take no function key: F10 and F11 (the form's
// "Gestione documento" and XML import), pressed as a form closed, fall on
// the list and narrow nothing. The related documents, shown by their
// button, are named in the caption; a new invoice saved from the list
// turns the filter off and stands selected, so that F3 opens it.
TEST_F(MovimentiFormTest, TheRelatedFilterTakesNoKeyIsNamedAndGivesWayToAnInvoiceSaved) {
  AddItem("1", 10, 100);
  const uint32_t invoice = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}}, "R", "1");
  AddDocument("BVF", "BIANCHI SRL", {{"1", 1, 10}}, "R", "2");
  std::string group;
  {
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(invoice) && h.RLock());
    group = h.NUMPROT();
    ASSERT_TRUE(h.IDENTIPROT(group) && h.Commit());
    h.Unlock();
  }
  MOVIMENTI sales("V");
  sales.show();
  const std::string caption = sales.windowTitle().toStdString();
  ASSERT_TRUE(sales.Table().GoTo(invoice));
  for (const Qt::Key key : {Qt::Key_F10, Qt::Key_F11, Qt::Key_F12}) {
    ASSERT_NO_FATAL_FAILURE(Key(&sales, key));
    EXPECT_TRUE(sales.Filter().cfiltsog.empty()) << key;
  }
  EXPECT_EQ(sales.windowTitle().toStdString(), caption);
  for (const char* button : {"UNO_TUTTI_DOC", "UNO_TUTTI"}) {
    EXPECT_FALSE(sales.Button(button)->toolTip().startsWith("F")) << button;
  }

  ASSERT_TRUE(sales.Table().GoTo(invoice));
  QTest::mouseClick(sales.Button("UNO_TUTTI_DOC"), Qt::LeftButton);
  ASSERT_EQ(sales.Filter().cfiltsog, "=*" + group);
  EXPECT_EQ(sales.windowTitle().toStdString(),
            caption + " - Documenti correlati al protocollo " + rt::AllTrim(group));

  ASSERT_NO_FATAL_FAILURE(Key(&sales, Qt::Key_F2));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !form_.isNull(); }, "F2 opens a new invoice"));
  form_->activateWindow();
  ASSERT_NO_FATAL_FAILURE(form::testsupport::Choose(form_, "CCBNOME", "ROSSI SPA"));
  auto* code = form_->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  for (int i = 0; i < 3 && form_ && !form_->Logic().Closed(); ++i) ASSERT_NO_FATAL_FAILURE(Key(form_, Qt::Key_F5));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return form_.isNull() || form_->Logic().Closed(); }, "F5 stores it"))
      << ::testing::PrintToString(sink_.Entries().empty() ? std::string() : sink_.Entries().back().text);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  MOVIDOC stored({}, true, true);
  stored.SetOrder(0);
  ASSERT_TRUE(stored.GoTo(stored.LastRec()));
  const uint32_t made = stored.RecNo();
  ASSERT_EQ(stored.CAUSALE(), "BVF");
  ASSERT_EQ(rt::RTrim(stored.NOME()), "ROSSI SPA");
  ASSERT_TRUE(rt::AllTrim(stored.IDENTIPROT()).empty());
  EXPECT_TRUE(sales.Filter().cfiltsog.empty());
  EXPECT_EQ(sales.windowTitle().toStdString(), caption);
  EXPECT_EQ(sales.Table().RecNo(), made);

  const int before = opened_;
  ASSERT_NO_FATAL_FAILURE(Key(&sales, Qt::Key_F3));
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return opened_ == before + 1 && form_; }, "F3 opens"));
  EXPECT_EQ(form_->Logic().HeaderRecNo(), made);
  ASSERT_NO_FATAL_FAILURE(Key(form_, Qt::Key_Escape));
}

TEST_F(MovimentiTest, TheReceiptImportNamesTheBadLineAndShowsTheListAgain) {
  MOVIMENTI sales("V");
  sales.Tabs()->setCurrentIndex(static_cast<int>(Tab::kDdt));
  sales.UpdateButtons();
  ASSERT_TRUE(sales.ButtonEnabled("READBC"));
  const std::string path = root_.file("scontrini.csv");
  std::ofstream(path) << "intestazione\n05/03/24,1,2 x pane\n";
  sink_.ChooseNext(path);
  sales.READBC();
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("riga 2: campi insufficienti"), std::string::npos) << warnings[0];
  EXPECT_EQ(Numbers(sales.Table()), std::vector<std::string>{"3"});
  // Cancelled: nothing read, nothing said.
  sink_.Clear();
  sink_.ChooseNext(std::nullopt);
  sales.READBC();
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty());
}

TEST_F(MovimentiTest, OnlyTheSalesListWarnsOfVatCodesWithoutNature) {
  SetMissingNature(true);
  MOVIMENTI purchases("A");
  EXPECT_TRUE(sink_.Entries().empty());
  MOVIMENTI sales("V");
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(rt::RecordingSink::Event::Warning)[0].find("'Natura'"), std::string::npos);
  // Codes of a generic nature are named, with or without missing ones.
  SetMissingNature(false);
  SetGenericNatures({"N3X", "E6"});
  sink_.Clear();
  MOVIMENTI again("V");
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Gli articoli Iva N3X, E6 hanno una 'Natura' generica (N2, N3, N6), che lo "
                                     "'SDI' non accetta più.\rE' necessario indicarne la sotto-natura (doppio clic "
                                     "sul codice nella tabella aliquote I.V.A.)."});
}

}  // namespace
}  // namespace documents::lists
