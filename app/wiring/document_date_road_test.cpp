// A sales invoice's date on the program's own windows, typed by keys: a
// stored invoice's date corrected in its form, and a credit note made from
// an invoice by "Gestione documento" (F10), "Nota di Credito", F5. What the
// clerk is asked and told is read from the real boxes; the documents, their
// payments, the due dates of both years and the entries from disk; at the
// end the books are checked whole.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/movimenti.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "journal/prnotaform.h"
#include "pdf/test_support.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "registers/contasta.h"
#include "registers/core/register_run.h"
#include "registry/anagrafi.h"
#include "settings/parac.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"

namespace {

using ::testing::IsEmpty;
using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::PressKey;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

journal::PRNOTAFORM* ShownProposal() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<journal::PRNOTAFORM*>(w); form != nullptr && form->isVisible()) return form;
  }
  return nullptr;
}

std::string Money(double v) { return rt::FormatItalian(v, 2, true); }

// The proposals of entries and the automatic due dates on; a customer with
// his account and a payment term of two instalments (at the invoice's date
// and 30 days on), an item sold at 50,00 + VAT 22 %, the reasons of a sale
// and of a credit note, in the working year, the last of `years`.
class DocumentDateRoad : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUpFirm(std::initializer_list<const char*> years) {
    LogInWithYears(years);
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    tables::IVA rates;
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
                rates.DETRAIBILE("S") && rates.Commit());
    rates.Unlock();
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.COD_PAG("R0-30") && terms.PAGAMENTO("RIMESSA 0-30") && terms.S(1, "0") &&
                terms.S(2, "30") && terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("NERI SNC") && subjects.RAGSOC("NERI SNC") && subjects.T1("X") &&
                subjects.COD_IVA("22") && subjects.CODPAG("R0-30") && subjects.PDCCLI(" 1. 1.    1") &&
                subjects.Commit());
    subjects.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
                item.UNITA("PZ") && item.GIACENZA(10) && item.LISTINO1(50) && item.COSTO_ULT(30) &&
                item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
    item.Unlock();
    for (const auto& [code, name] : {std::pair{" 1. 1.    1", "NERI SNC"}, std::pair{" 3. 1.    1", "IVA VENDITE"},
                                     std::pair{" 4. 1.    1", "CASSA"}, std::pair{"70. 1.    1", "RICAVI"}}) {
      Put("PDC", {{"PE", std::string(code[1] == '7' ? "E" : "P")},
                  {"CODICE", std::string(code)},
                  {"DES_SUBCON", std::string(name)}});
    }
    wiring::testsupport::AddReason(
        g.yearFolder, "FATTURA VENDITA", "V",
        {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
    wiring::testsupport::AddReason(
        g.yearFolder, "NOTA CREDITO", "V",
        {{" 1", "CLIENTE", "A", ""}, {"70. 1.    1", "RICAVI", "D", ""}, {" 3. 1.    1", "IVA", "D", "V"}});
    wiring::testsupport::NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  static void Put(const char* symbol, const std::vector<std::pair<const char*, db::Value>>& fields) {
    wiring::testsupport::PutRecord(symbol, shell::Glob().yearFolder, fields);
  }
  static std::string Folder(const std::string& year) { return shell::YearFolderOf(shell::Glob().dataFolder, year); }

  // The sales list on its invoices' page, the browser holding the keys.
  void ShowSalesList() {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    if (list_.isNull()) {
      main_.Dispatch("_VENDITE");
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
        if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
      }
      ASSERT_FALSE(list_.isNull());
    }
    for (int i = 0; i < list_->Tabs()->count(); ++i) {
      if (list_->Tabs()->tabText(i) == "Fatture") list_->Tabs()->setCurrentIndex(i);
    }
    list_->Browser()->setFocus();
  }

  // F2 on the sales list: a new invoice of NERI SNC registered on `day`
  // (typed "ddmmyyyy"), its row "1001" entered.
  QPointer<documents::form::MOVIFORM> TypeInvoice(const std::string& day) {
    ShowSalesList();
    PressKey(Qt::Key_F2);
    if (!WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new invoice")) return nullptr;
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    auto* date = form->findChild<QLineEdit*>("CDATAPROT");
    EXPECT_NE(date, nullptr);
    if (date == nullptr) return nullptr;
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QString::fromStdString(day));
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "NERI SNC");
    PressKey(Qt::Key_Tab);
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    code->setFocus();
    QTest::keyClicks(code, "1001");
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
    return form;
  }

  // F5 on the form, which closes; the entry proposed on `registered` saved by F5.
  void SaveWithItsEntry(const QPointer<documents::form::MOVIFORM>& form, const rt::Date& registered) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the document closed by F5"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(registered));
  }

  static void SaveTheProposal(const rt::Date& registered) {
    ASSERT_TRUE(WaitFor([] { return ShownProposal() != nullptr; }, "the document's entry proposed"));
    QPointer<journal::PRNOTAFORM> entry = ShownProposal();
    EXPECT_EQ(entry->CDATAPROT()->text().toStdString(), rt::DTOC(registered, true));
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    QWidget* keys = QApplication::focusWidget();
    QTest::keyClick(keys != nullptr ? keys : entry.data(), Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"));
  }

  // F3 on the list's invoice: its form, holding the keys.
  QPointer<documents::form::MOVIFORM> OpenTheInvoice() {
    ShowSalesList();
    list_->Browser()->setFocus();
    PressKey(Qt::Key_F3);
    if (!WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice")) return nullptr;
    return FormHoldingKeys();
  }

  // "causale n° registered dated [entry]" of the working year's documents
  // that are no payments, and "date:amount" of each one's journal lines.
  static std::vector<std::string> Documents() {
    std::vector<std::string> out;
    documents::MOVIDOC t({}, true, true);
    journal::PNOTAD lines({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::AllTrim(t.CAUSALE()).empty() || t.CAUSALE()[0] == 'P') continue;
      std::string row = t.CAUSALE() + " " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATAPROT()) + " " +
                        rt::DTOC(t.DATADOC()) + " [" + rt::AllTrim(t.PNOTA()) + "]";
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.NUMPROT() == t.NUMPROT()) {
          row += " " + rt::DTOC(lines.DATAPROT()) + ":" + Money(lines.DARE() - lines.AVERE());
        }
      }
      out.push_back(row);
    }
    return out;
  }

  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
};

// 2024 the working year, 2025 made beside it.
class StoredInvoiceDate : public DocumentDateRoad {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(SetUpFirm({"2025", "2024"}));
    ASSERT_EQ(shell::Glob().workingYear, "2024");
  }

  static rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

  // Invoice n. 1 of 21/12/24, 61,00, typed and saved with its entry; its
  // due dates 21/12/24 (2024's agenda) and 20/01/25 (2025's), 30,50 each;
  // 20,00 received on 10/01/25, a payment of 2025.
  void StoreThePaidInvoice() {
    const QPointer<documents::form::MOVIFORM> form = TypeInvoice("21122024");
    ASSERT_FALSE(form.isNull());
    ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(form, D(2024, 12, 21)));
    documents::MOVIDOC t({}, true, true);
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_FALSE(t.Eof());
    invoice_ = t.RecNo();
    sink_.AnswerNext(true);  // the payment goes into 2025's documents
    ASSERT_TRUE(documents::PayDocument(invoice_, 20, D(2025, 1, 10)));
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    ASSERT_EQ(OnDisk(), (std::vector<std::string>{
                            "BVF 1 21/12/24 21/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00",
                            "2025: PVF 1 21/12/24 20,00",
                            "2024: 21/12/24 30,50 asks 10,50 of 1/2024 21/12/24",
                            "2025: 20/01/25 30,50 asks 30,50 of 1/2024 21/12/24"}));
    sink_.Clear();
  }

  // The invoice with its entry's lines, the payments and the due dates of
  // both years, from disk.
  static std::vector<std::string> OnDisk() {
    std::vector<std::string> out = Documents();
    for (const char* year : {"2024", "2025"}) {
      documents::MOVIDOC t(Folder(year), true, true);
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        if (t.CAUSALE() != "PVF") continue;
        out.push_back(std::string(year) + ": PVF " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATADOC()) + " " +
                      Money(t.IMPORTO()));
      }
    }
    for (const char* year : {"2024", "2025"}) {
      duedates::TODO t(Folder(year), true, true);
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        out.push_back(std::string(year) + ": " + rt::DTOC(t.DATA()) + " " + Money(t.IMPORTO()) + " asks " +
                      Money(duedates::AskedAmount(t)) + " of " + rt::AllTrim(t.NDOC()) + " " +
                      rt::DTOC(t.DATADOC()));
      }
    }
    return out;
  }

  // The date box of the form given `typed` by keys, Tab, then F5.
  static void TypeTheDateAndSave(documents::form::MOVIFORM* form, const char* typed) {
    auto* date = form->findChild<QLineEdit*>("CDATADOC");
    ASSERT_NE(date, nullptr);
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, typed);
    PressKey(Qt::Key_Tab);
    PressKey(Qt::Key_F5);
  }

  uint32_t invoice_ = 0;
};

// The invoice's date corrected by keys in its form (F3 on the list): F5
// asks first, naming the stored date and the one typed, and Return (No)
// writes nothing and shows the stored date again. Typed again and answered
// Sì, the invoice, its payment of 2025, its due dates in both years and its
// entry name the new date together: no second set of due dates, each
// instalment of the plan on its day for the new date, and what they ask is
// still what the invoice owes (41,00).
TEST_F(StoredInvoiceDate, ADateTypedOverAStoredInvoiceIsAskedFirstAndEveryRecordNamingItFollows) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  const std::vector<std::string> before = OnDisk();
  const std::string question = "Il documento è registrato con data 21/12/24.\nConfermi il cambio della data in 19/12/24 ?";
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    {
      QStringList said;
      gui::guitest::ReturnClerk clerk(said);
      ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "19122024"));
      ASSERT_TRUE(WaitFor([&] { return !said.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                          "the question answered by Return"));
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_EQ(said.join(" | ").toStdString(), question);
    }
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(form->isVisible()) << "Return stored the date";
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), "21/12/2024");
    EXPECT_EQ(OnDisk(), before);

    QString asked;
    gui::guitest::WhenBoxOpens([&asked](QMessageBox* box) {
      asked = box->text();
      gui::guitest::Click(box, QString::fromUtf8("Sì"));
    });
    ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "19122024"));
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice saved by its Sì"));
    EXPECT_EQ(asked.toStdString(), question);
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(D(2024, 12, 21)));
  }
  EXPECT_EQ(OnDisk(), (std::vector<std::string>{
                          "BVF 1 21/12/24 19/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00",
                          "2025: PVF 1 19/12/24 20,00",
                          "2024: 19/12/24 30,50 asks 10,50 of 1/2024 19/12/24",
                          "2025: 18/01/25 30,50 asks 30,50 of 1/2024 19/12/24"}));
  EXPECT_THAT(sink_.Texts(Event::Warning), IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

// Once the invoice has left the firm, or the bank holds a receipt of it,
// its date is kept: F5 tells why in words, asks nothing and writes nothing.
TEST_F(StoredInvoiceDate, ADateIsKeptInWordsOnceTheInvoiceLeftTheFirmOrTheBankHoldsAReceipt) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  const std::vector<std::string> before = OnDisk();
  std::string protocol;
  uint32_t payment = 0;
  {
    documents::MOVIDOC t({}, true, true);
    ASSERT_TRUE(t.GoTo(invoice_));
    protocol = t.NUMPROT();
    documents::MOVIDOC p(Folder("2025"), true, true);
    for (p.GoTop(); !p.Eof() && p.CAUSALE() != "PVF"; p.Skip()) {
    }
    ASSERT_FALSE(p.Eof());
    payment = p.RecNo();
  }
  const auto writeOn = [](auto& t, uint32_t recno, const std::function<bool()>& write) {
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    ASSERT_TRUE(write() && t.Commit());
    t.Unlock();
  };
  const std::string kept = ":\rla data del documento non può essere cambiata.";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
    std::string told;  // how the refusal starts; it ends with `kept`
  };
  const std::vector<Case> cases = {
      {"its e-invoice written",
       [&] {
         Put("DOC", {{"FILT", std::string("P")}, {"RIF", protocol}, {"FILE", std::string("IT01234567897_00001.xml")},
                     {"COMMENT", std::string("Fattura in formato XML")}});
       },
       [&] {
         auto doc = data::OpenTable("DOC", shell::Glob().yearFolder);
         for (doc->GoTop(); !doc->Eof(); doc->Skip()) {
           ASSERT_TRUE(doc->RLock() && doc->Delete() && doc->Commit());
           doc->Unlock();
         }
       },
       "La fattura elettronica del documento n° 1 è già stata scritta"},
      {"a receipt of 2025 at the bank",
       [&] {
         duedates::TODO t(Folder("2025"));
         t.GoTop();
         writeOn(t, t.RecNo(), [&] { return t.NFLUP("2501") && t.RBOK("G"); });
       },
       [&] {
         duedates::TODO t(Folder("2025"));
         t.GoTop();
         writeOn(t, t.RecNo(), [&] { return t.NFLUP("") && t.RBOK(""); });
       },
       "La scadenza del 20/01/2025 (€ 30,50) del documento è nel flusso Ri.Ba. "},
      {"the 2025 payment's entry printed definitively",
       [&] {
         documents::MOVIDOC p(Folder("2025"));
         writeOn(p, payment,
                 [&] { return p.PutText("PNOTA", documents::kJournalMark) && p.PutText("TIPOCAU", "G"); });
         // 2025's journal book printed to 31/01/25, as a clerk at work in 2025 prints it.
         shell::Globals& g = shell::Glob();
         const std::string year = g.workingYear, folder = g.yearFolder;
         const data::TableFolders folders = data::CurrentTableFolders();
         g.workingYear = "2025";
         g.yearFolder = Folder("2025");
         data::SetTableFolders({folders.data, folders.program, g.yearFolder});
         EXPECT_TRUE(settings::WriteRegisterProgress("G", {D(2025, 1, 31), 1, ""}));
         data::SetTableFolders(folders);
         g.workingYear = year;
         g.yearFolder = folder;
       },
       [&] {
         documents::MOVIDOC p(Folder("2025"));
         writeOn(p, payment, [&] { return p.PutText("PNOTA", "") && p.PutText("TIPOCAU", ""); });
       },
       "Il movimento contabile del pagamento del 10/01/25 del documento n° 1 è stato stampato definitivamente il "
       "31/01/25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.make());
    sink_.Clear();
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "19122024"));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_THAT(sink_.Texts(Event::Question), IsEmpty());
    EXPECT_THAT(sink_.Texts(Event::Error), IsEmpty());
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
    EXPECT_TRUE(told[0].ends_with(kept)) << told[0];
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), "21/12/2024");
    EXPECT_EQ(OnDisk(), before);
    form->close();
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice left"));
    ASSERT_NO_FATAL_FAILURE(c.undo());
  }
}

}  // namespace
