// A document saved on a day the journal book is printed to: the book
// printed definitively from the register dialog ("al" its default, today),
// then a sales invoice, a credit note or a purchase invoice typed by keys in
// the program's own windows on that day, or a stored invoice without its
// entry saved again. At the save that would write the document, before
// anything is written, the clerk is told and offered the day after the
// print as the registration date (Return accepts: the document keeps its
// own date, its proposed entry is saved by F5), or No writes nothing and
// leaves the form as typed, asked again at the next save; with the book
// printed to 31 December each save is refused in words. The document, its
// entry's lines with the VAT line and its due dates are read from disk.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/globals.h"
#include "data/lockr.h"
#include "documents/autodoc/fatturazione.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "journal/prnotaform.h"
#include "pdf/test_support.h"
#include "platform/gui/data_browser.h"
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

namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::PressKey;
using wiring::testsupport::ShownProposal;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;
using ::testing::IsEmpty;

rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

struct DocumentCase {
  const char* name;
  const char* list;     // the menu command of its list
  const char* tab;      // the list's page
  const char* causale;
  const char* number;   // typed ("" the counter's)
  const char* date;     // the document's own date typed ("" none)
  const char* subject;
  int printedTo;        // December's day the book is printed to
  std::optional<bool> answer;  // the printed day's question: Return (true) or No; none: refused
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

// 2024 the working year; a customer and a supplier with their accounts and
// a 30 days' payment term, an item sold at 50,00 and bought at 30,00 + VAT
// 22 %, the reasons of a sale, a credit note and a purchase; the proposal
// of entries and the automatic due dates on.
class PrintedDayDocumentRoad : public wiring::testsupport::FreshDataFolderTest,
                               public ::testing::WithParamInterface<DocumentCase> {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    LogInWithYears({"2024"});
    shell::Globals& g = shell::Glob();
    ASSERT_EQ(g.workingYear, "2024");
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.accounts.mastroF = " 2";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    tables::IVA rates;
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
                rates.DETRAIBILE("S") && rates.Commit());
    rates.Unlock();
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.COD_PAG("R30") && terms.PAGAMENTO("RIMESSA 30") && terms.S(1, "30") &&
                terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("NERI SNC") && subjects.RAGSOC("NERI SNC") && subjects.T1("X") &&
                subjects.COD_IVA("22") && subjects.CODPAG("R30") && subjects.PDCCLI(" 1. 1.    1") &&
                subjects.Commit());
    ASSERT_TRUE(subjects.Append() && subjects.NOME("BIANCHI SRL") && subjects.RAGSOC("BIANCHI SRL") &&
                subjects.T2("X") && subjects.COD_IVA("22") && subjects.CODPAG("R30") &&
                subjects.PDCFOR(" 2. 1.    1") && subjects.Commit());
    subjects.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
                item.UNITA("PZ") && item.GIACENZA(10) && item.LISTINO1(50) && item.COSTO_ULT(30) &&
                item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
    item.Unlock();
    struct ChartAccount {
      const char* code;
      const char* name;
      const char* pe;
    };
    for (const ChartAccount& a : {ChartAccount{" 1. 1.    1", "NERI SNC", "P"}, {" 2. 1.    1", "BIANCHI SRL", "P"},
                                  {" 3. 1.    1", "IVA VENDITE", "P"}, {" 3. 1.    2", "IVA ACQUISTI", "P"},
                                  {" 4. 1.    1", "CASSA", "P"}, {"60. 1.    1", "ACQUISTI", "C"},
                                  {"70. 1.    1", "RICAVI", "E"}}) {
      Put("PDC", {{"PE", std::string(a.pe)}, {"CODICE", std::string(a.code)}, {"DES_SUBCON", std::string(a.name)}});
    }
    Reason("FATTURA VENDITA", "V",
           {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
    Reason("NOTA CREDITO", "V",
           {{" 1", "CLIENTE", "A", ""}, {"70. 1.    1", "RICAVI", "D", ""}, {" 3. 1.    1", "IVA", "D", "V"}});
    Reason("FATTURA ACQUISTO", "A",
           {{" 2", "FORNITORE", "A", ""}, {"60. 1.    1", "ACQUISTI", "D", ""}, {" 3. 1.    2", "IVA", "D", "A"}});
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
  static void Reason(const char* name, const char* type, const std::vector<std::vector<std::string>>& lines) {
    wiring::testsupport::AddReason(shell::Glob().yearFolder, name, type, lines);
  }

  // A hand entry of `today`, then the journal book printed definitively
  // from the register dialog that day, "al" as the dialog proposes it, the
  // journal reordered first when `reorder`.
  void PrintTheBook(const rt::Date& today, bool reorder = false) {
    // The day's hand entry, the last one the book prints.
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    const std::string numprot = rt::PadL(rt::AllTrim(*protocol), 12);
    Put("MOVIDOC", {{"NUMPROT", numprot}, {"DATAPROT", today}, {"PNOTA", std::string(documents::kJournalMark)},
                    {"TIPOCAU", std::string("G")}, {"DCAUSAL", std::string("GIROCONTO")}});
    for (const auto& [da, amount] : {std::pair{"D", 5.0}, std::pair{"A", 5.0}}) {
      Put("PNOTAD", {{"NUMPROT", numprot}, {"DATAPROT", today}, {"CONTO", std::string(" 4. 1.    1")},
                     {"DA", std::string(da)}, {std::string(da) == "D" ? "DARE" : "AVERE", amount}});
    }
    registers::RunEnv env = registers::RunEnv::FromRun();
    env.today = today;
    env.report.today = today;
    env.report.fontFolder = pdf_test::InstallFolder();
    env.printerInstalled = true;
    env.output = [](const std::string&, bool) { return true; };
    QPointer<registers::CONTASTA> dialog = new registers::CONTASTA(nullptr, env);
    dialog->show();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QRadioButton>("RBLIBGIO")->click();
    ASSERT_EQ(dialog->Control<QLineEdit>("CTODATA")->text().toStdString(), rt::DTOC(today, true));
    sink_.AnswerNext(reorder);
    dialog->Control<QPushButton>("STAMPA")->click();
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    dialog->close();
    ASSERT_EQ(settings::ULDATA("G"), today) << [&] {
      std::string said;
      for (const auto& e : sink_.Entries()) said += e.text + " | ";
      return said;
    }();
    sink_.Clear();
  }

  // The list of `c`, its page, F2: the new document typed by keys, dated
  // `day`, its row "1001" entered.
  QPointer<documents::form::MOVIFORM> TypeTheDocument(const DocumentCase& c, const char* day) {
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    main_.Dispatch(c.list);
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    documents::lists::MOVIMENTI* list = nullptr;
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list = l;
    }
    if (list == nullptr) {
      ADD_FAILURE() << "no list";
      return nullptr;
    }
    list_ = list;
    for (int i = 0; i < list->Tabs()->count(); ++i) {
      if (list->Tabs()->tabText(i) == c.tab) list->Tabs()->setCurrentIndex(i);
    }
    list->Browser()->setFocus();
    PressKey(Qt::Key_F2);
    if (!WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new document")) return nullptr;
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    const auto typeInto = [&](const char* name, const char* text) {
      auto* box = form->findChild<QLineEdit*>(name);
      ASSERT_NE(box, nullptr) << name;
      box->setFocus();
      box->selectAll();
      QTest::keyClicks(box, text);
    };
    typeInto("CDATAPROT", day);
    if (*c.number != '\0') typeInto("CNUMDOC", c.number);
    if (*c.date != '\0') typeInto("CDATADOC", c.date);
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    EXPECT_NE(name, nullptr);
    if (name == nullptr) return nullptr;
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), c.subject);
    PressKey(Qt::Key_Tab);
    typeInto("CCODICE", "1001");
    PressKey(Qt::Key_Return);
    return form;
  }

  // F5 on the document's form, which closes; its entry proposed on
  // `registered` and left by `key` (F5 saves it, Esc leaves it unsaved).
  void SaveTheDocument(const QPointer<documents::form::MOVIFORM>& form, const rt::Date& registered, Qt::Key key) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the document closed by F5"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_TRUE(WaitFor([] { return ShownProposal() != nullptr; }, "the document's entry proposed"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning));
    QPointer<journal::PRNOTAFORM> entry = ShownProposal();
    EXPECT_EQ(entry->CDATAPROT()->text().toStdString(), rt::DTOC(registered, true));
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    QWidget* keys = QApplication::focusWidget();
    QTest::keyClick(keys != nullptr ? keys : entry.data(), key);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved or left"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // A sales invoice of NERI SNC typed by keys on `typed` (registered
  // `day`), its entry proposal left by Esc: stored without its entry.
  void StoreInvoiceWithoutItsEntry(const char* typed, const rt::Date& day) {
    const DocumentCase invoice{"", "_VENDITE", "Fatture", "BVF", "", "", "NERI SNC", 20, true};
    QPointer<documents::form::MOVIFORM> form = TypeTheDocument(invoice, typed);
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
    ASSERT_NO_FATAL_FAILURE(SaveTheDocument(form, day, Qt::Key_Escape));
  }

  // "causale numdoc dataprot datadoc [entry]" of the documents, and "date
  // kind debit credit" of each one's journal lines, from disk.
  static std::vector<std::string> Documents() {
    std::vector<std::string> out;
    documents::MOVIDOC t({}, true, true);
    journal::PNOTAD lines({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::AllTrim(t.CAUSALE()).empty()) continue;
      std::string row = t.CAUSALE() + " " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATAPROT()) + " " +
                        rt::DTOC(t.DATADOC()) + " [" + rt::AllTrim(t.PNOTA()) + "]";
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.NUMPROT() != t.NUMPROT()) continue;
        row += " " + rt::DTOC(lines.DATAPROT()) + ":" + rt::AllTrim(lines.TIPOC()) + ":" +
               rt::FormatItalian(lines.DARE() - lines.AVERE(), 2, true);
      }
      out.push_back(row);
    }
    return out;
  }

  // "date amount" of the due dates, from disk.
  static std::vector<std::string> DueDates() {
    std::vector<std::string> out;
    duedates::TODO todo({}, true, true);
    for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
      out.push_back(rt::DTOC(todo.DATA()) + " " + rt::FormatItalian(todo.IMPORTO(), 2, true));
    }
    return out;
  }

  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
};

TEST_P(PrintedDayDocumentRoad, TheClerkIsToldBeforeAnythingIsWrittenAndTheDocumentKeepsItsEntry) {
  const DocumentCase& c = GetParam();
  const rt::Date printed = D(12, c.printedTo);
  ASSERT_NO_FATAL_FAILURE(PrintTheBook(printed));
  const std::string day = rt::DTOC(printed, true);
  // The header's first save comes as the subject is chosen, and again with
  // the row after a refusal: each is asked. Return takes the question's
  // default.
  if (c.answer == false) {
    sink_.AnswerNext(false);
    sink_.AnswerNext(false);
  }
  const std::string typed = day.substr(0, 2) + day.substr(3, 2) + day.substr(6);
  const QPointer<documents::form::MOVIFORM> form = TypeTheDocument(c, typed.c_str());
  ASSERT_FALSE(form.isNull());
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  const std::vector<std::string> refused = sink_.Texts(Event::Error);
  const std::string own = *c.date != '\0' ? std::string(c.date).substr(0, 2) + "/" + std::string(c.date).substr(2, 2) +
                                                "/" + std::string(c.date).substr(6, 2)
                                          : rt::DTOC(printed);
  if (!c.answer || !*c.answer) {
    // Nothing written; the form stays open as typed, the row's code in its box.
    if (c.answer) {
      ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
      EXPECT_EQ(asked[0], asked[1]);
      EXPECT_NE(asked[0].find("saranno registrati con data 21/12/24"), std::string::npos) << asked[0];
      EXPECT_EQ(sink_.Texts(Event::Warning),
                std::vector<std::string>(2, "Il documento non è stato salvato."));
    } else {
      EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
      ASSERT_EQ(refused.size(), 2u) << ::testing::PrintToString(refused);
      EXPECT_EQ(refused[0], refused[1]);
      EXPECT_NE(refused[0].find("I registri contabili del 2024 sono stati stampati fino al giorno 31/12/24"),
                std::string::npos)
          << refused[0];
      EXPECT_NE(refused[0].find("Il documento non è stato salvato."), std::string::npos) << refused[0];
    }
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATAPROT")->text().toStdString(), day);
    EXPECT_EQ(form->findChild<QComboBox*>("CCBNOME")->currentText().toStdString(), c.subject);
    EXPECT_EQ(Documents(), std::vector<std::string>{}) << "a document stored";
    EXPECT_EQ(DueDates(), std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  const std::string after = rt::DTOC(printed + 1);
  EXPECT_NE(asked[0].find("stampati fino al giorno " + rt::DTOC(printed)), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("Il documento e il suo movimento contabile saranno registrati con data " + after),
            std::string::npos)
      << asked[0];
  EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
  ASSERT_NO_FATAL_FAILURE(SaveTheDocument(form, printed + 1, Qt::Key_F5));

  const std::string side = std::string(c.causale).substr(1, 1);
  const bool sale = side == "V";
  const bool credit = std::string(c.causale) == "BVN";
  // 50,00 + 11,00 sold, 30,00 + 6,60 bought; the customer's or supplier's
  // line, the revenue's or cost's, the VAT line.
  const double total = sale ? 61 : 36.6, taxable = sale ? 50 : 30, vat = sale ? 11 : 6.6;
  const int sign = (sale && !credit) ? 1 : -1;
  const auto money = [](double v) { return rt::FormatItalian(v, 2, true); };
  const std::string number = *c.number != '\0' ? std::string(c.number) : "1";
  EXPECT_EQ(Documents(), std::vector<std::string>{std::string(c.causale) + " " + number + " " + after + " " + own +
                                                  " [1] " + after + "::" + money(sign * total) + " " + after +
                                                  "::" + money(-sign * taxable) + " " + after + ":" + side + ":" +
                                                  money(-sign * vat)})
      << "the document registered the day after the print with its own date, its entry and VAT line then";
  if (credit) {
    EXPECT_EQ(DueDates(), std::vector<std::string>{});
  } else if (sale) {
    EXPECT_EQ(DueDates(), std::vector<std::string>{rt::DTOC(rt::CTOD(own) + 30) + " " + money(total)})
        << "due from the document's own date";
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

class StoredInvoiceRoad : public PrintedDayDocumentRoad {};

// A quarterly firm's sales register printed definitively from the register
// dialog "al" 30/09/24, the quarter's last sale of 01/07/24: a sales invoice
// typed by keys on 15/09 is asked, before anything is written, as on a
// printed day (the books closed to 30/09), and on Return it and its entry
// are registered on 01/10, its own date kept. A supplier's invoice of 15/09
// received late is registered on its registration day, 10/12, nothing asked.
class ClosedQuarterRoad : public PrintedDayDocumentRoad {};

TEST_F(ClosedQuarterRoad, AnInvoiceOfAQuarterTheSalesRegisterClosedMovesAfterIt) {
  shell::Glob().settings.ivaTrim = true;
  {
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    const std::string numprot = rt::PadL(rt::AllTrim(*protocol), 12);
    Put("MOVIDOC", {{"NUMPROT", numprot}, {"DATAPROT", D(7, 1)}, {"PNOTA", std::string(documents::kJournalMark)},
                    {"TIPOCAU", std::string("V")}, {"DCAUSAL", std::string("VENDITE BANCO")},
                    {"ORDIVA", rt::PadL("1", 7)}});
    Put("PNOTAD", {{"NUMPROT", numprot}, {"DATAPROT", D(7, 1)}, {"CONTO", std::string(" 4. 1.    1")},
                   {"DA", std::string("D")}, {"DARE", 122.0}});
    Put("PNOTAD", {{"NUMPROT", numprot}, {"DATAPROT", D(7, 1)}, {"CONTO", std::string("70. 1.    1")},
                   {"DA", std::string("A")}, {"AVERE", 100.0}, {"COD_IVA", std::string("22")}, {"ALIVA", 22.0},
                   {"IVA", 22.0}, {"IVA_DET", std::string("S")}});
  }
  registers::RunEnv env = registers::RunEnv::FromRun();
  ASSERT_TRUE(env.quarterly);
  env.today = D(10, 1);
  env.report.today = D(10, 1);
  env.report.fontFolder = pdf_test::InstallFolder();
  env.printerInstalled = true;
  env.output = [](const std::string&, bool) { return true; };
  QPointer<registers::CONTASTA> dialog = new registers::CONTASTA(nullptr, env);
  dialog->show();
  dialog->Control<QCheckBox>("CBDEF")->click();
  dialog->Control<QRadioButton>("RBIVA_V")->click();
  dialog->Control<QLineEdit>("CTODATA")->setText("30/09/2024");
  sink_.AnswerNext(false);  // not reordered
  dialog->Control<QPushButton>("STAMPA")->click();
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  dialog->close();
  ASSERT_EQ(settings::ReadRegisterProgress("V")->date, D(7, 1)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  ASSERT_EQ(settings::ReadRegisterProgress("V")->summarised, D(9, 30));
  // The purchases' register printed alike.
  ASSERT_TRUE(settings::WriteRegisterProgress("A", {D(7, 1), 1, "", D(9, 30)}));
  sink_.Clear();

  const DocumentCase sale{"", "_VENDITE", "Fatture", "BVF", "", "", "NERI SNC", 0, true};
  QPointer<documents::form::MOVIFORM> form = TypeTheDocument(sale, "15092024");
  ASSERT_FALSE(form.isNull());
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  EXPECT_NE(asked[0].find("I registri contabili sono stati stampati fino al giorno 30/09/24"), std::string::npos)
      << asked[0];
  EXPECT_NE(asked[0].find("Il documento e il suo movimento contabile saranno registrati con data 01/10/24"),
            std::string::npos)
      << asked[0];
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
  ASSERT_NO_FATAL_FAILURE(SaveTheDocument(form, D(10, 1), Qt::Key_F5));
  EXPECT_EQ(Documents(), std::vector<std::string>{"BVF 1 01/10/24 15/09/24 [1] 01/10/24::61,00 01/10/24::-50,00 "
                                                  "01/10/24:V:-11,00"});

  sink_.Clear();
  const DocumentCase late{"", "_ACQUISTI", "Fatture", "BAF", "A15", "15092024", "BIANCHI SRL", 0, true};
  form = TypeTheDocument(late, "10122024");
  ASSERT_FALSE(form.isNull());
  EXPECT_THAT(sink_.Texts(Event::Question), IsEmpty());
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
  ASSERT_NO_FATAL_FAILURE(SaveTheDocument(form, D(12, 10), Qt::Key_F5));
  EXPECT_EQ(Documents().back(), "BAF A15 10/12/24 15/09/24 [1] 10/12/24::-36,60 10/12/24::30,00 10/12/24:A:6,60");
}

INSTANTIATE_TEST_SUITE_P(
    Documents, PrintedDayDocumentRoad,
    ::testing::Values(DocumentCase{"SalesInvoice", "_VENDITE", "Fatture", "BVF", "", "", "NERI SNC", 20, true},
                      DocumentCase{"CreditNote", "_VENDITE", "Note di credito", "BVN", "", "", "NERI SNC", 20, true},
                      DocumentCase{"PurchaseInvoice", "_ACQUISTI", "Fatture", "BAF", "A15", "18122024", "BIANCHI SRL",
                                   20, true},
                      DocumentCase{"SalesInvoiceNo", "_VENDITE", "Fatture", "BVF", "", "", "NERI SNC", 20, false},
                      DocumentCase{"YearPrintedToItsEnd", "_VENDITE", "Fatture", "BVF", "", "", "NERI SNC", 31,
                                   std::nullopt}),
    [](const ::testing::TestParamInfo<DocumentCase>& i) { return std::string(i.param.name); });

// A sales invoice saved on 20 December with its proposed entry left by Esc
// stands without an entry; the journal book then printed to that day while
// the proposals were off. Opened by F3 and saved by F5 its entry is
// proposed again: the clerk is told before anything is written, and on
// Return the invoice is registered the day after the print, keeping its
// date and the due dates made from it, its entry saved on that day.
TEST_F(StoredInvoiceRoad, ASaveThatProposesTheEntryOfAStoredInvoiceIsAskedFirst) {
  ASSERT_NO_FATAL_FAILURE(StoreInvoiceWithoutItsEntry("20122024", D(12, 20)));
  ASSERT_EQ(Documents(), std::vector<std::string>{"BVF 1 20/12/24 20/12/24 []"});
  // Printed while the firm's proposals were off: with them on, the print is
  // refused while the invoice waits for its entry.
  shell::Glob().settings.autoC = false;
  ASSERT_NO_FATAL_FAILURE(PrintTheBook(D(12, 20)));
  shell::Glob().settings.autoC = true;

  main_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  ASSERT_FALSE(list_.isNull());
  list_->Browser()->setFocus();
  PressKey(Qt::Key_F3);
  ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice"));
  ASSERT_NO_FATAL_FAILURE(SaveTheDocument(FormHoldingKeys(), D(12, 21), Qt::Key_F5));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  EXPECT_NE(asked[0].find("stampati fino al giorno 20/12/24"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("saranno registrati con data 21/12/24"), std::string::npos) << asked[0];
  EXPECT_EQ(Documents(), std::vector<std::string>{"BVF 1 21/12/24 20/12/24 [1] 21/12/24::61,00 21/12/24::-50,00 "
                                                  "21/12/24:V:-11,00"});
  EXPECT_EQ(DueDates(), std::vector<std::string>{"19/01/25 61,00"});
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

// With the proposals on, a batch invoicing of DDT (the DDT page's batch
// button, its dialog confirmed) ends by naming its new invoices, which have
// no entry yet, and proposes the entry of each in turn, after the printed
// day's question the document form asks: the first saved by F5, the second
// left by Esc, the clerk told it is not in the books and how it enters them.
// A definitive print of the journal book or of the sales register over the
// span that holds it is then refused in words naming it, nothing printed or
// recorded; once the invoice is saved in its form with its entry, the
// register prints. A later run on a day the register is printed to, its
// question refused: the invoice is stored without its entry and the
// closing list alone tells it and how it enters the books.
class BatchInvoiceRoad : public PrintedDayDocumentRoad {
 protected:
  // A sales DDT of NERI SNC, its one row of 1001 at 50,00.
  void StoreDdt(const char* number, const rt::Date& day) {
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    const std::string numprot = rt::PadL(rt::AllTrim(*protocol), 12);
    Put("MOVIDOC", {{"NUMPROT", numprot}, {"DATAPROT", day}, {"DATADOC", day}, {"CAUSALE", std::string("BVD")},
                    {"NUMDOC", rt::PadL(number, 15)}, {"NOME", std::string("NERI SNC")},
                    {"COD_PAG", std::string("R30")}, {"STATO", std::string("R")}, {"CODIVA", std::string("22")},
                    {"IMPORTO", 50.0}, {"IVA", 11.0}});
    Put("GIORMAG", {{"DPROT", numprot}, {"CODICE", rt::PadL("1001", 12)}, {"DESCRIZ", std::string("LASTRA")},
                    {"QTA", 1.0}, {"LISTUFF", 50.0}, {"TIPO", std::string("I")}, {"COD_IVA", std::string("22")},
                    {"ALI_IVA", 22.0}, {"M", std::string("X")}, {"NEXTRIG", numprot + rt::PadL("1", 5)}});
  }

  // The sales list's DDT page, its batch button, the dialog: the year's
  // DDT, one invoice each, dated `day`, Conferma. The run and its proposals
  // go on inside the button's click: each proposal, as it shows, has its
  // registration date kept in `proposedOn` and takes the next of `keys`.
  void RunTheBatch(const rt::Date& day, const std::vector<Qt::Key>& keys, std::vector<std::string>* proposedOn) {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    main_.Dispatch("_VENDITE");
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
    }
    ASSERT_FALSE(list_.isNull());
    list_->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kDdt));
    QPushButton* batch = list_->Button("FATTURAZIONE");
    ASSERT_TRUE(WaitFor([&] { return batch->isEnabled(); }, "the batch button"));
    size_t next = 0;
    bool busy = false;
    QPointer<journal::PRNOTAFORM> answered;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (busy) return;
      busy = true;
      if (auto* dialog = qobject_cast<documents::FATTURAZIONE*>(QApplication::activeModalWidget())) {
        dialog->findChild<QDateEdit*>("DFROMDATA")->setDate(QDate(2024, 1, 1));
        dialog->findChild<QDateEdit*>("DTODATA")->setDate(QDate(2024, 12, 31));
        dialog->findChild<QDateEdit*>("DDATAFATT")->setDate(QDate(day.Year(), day.Month(), day.Day()));
        dialog->findChild<QRadioButton*>("UNO")->click();
        dialog->findChild<QPushButton*>("CONFERMA")->click();
      } else if (journal::PRNOTAFORM* entry = ShownProposal(); entry != nullptr && entry != answered) {
        answered = entry;
        proposedOn->push_back(entry->CDATAPROT()->text().toStdString());
        entry->activateWindow();
        if (QTest::qWaitForWindowActive(entry) && next < keys.size()) {
          QWidget* focus = QApplication::focusWidget();
          QTest::keyClick(focus != nullptr && entry->isAncestorOf(focus) ? focus : entry, keys[next++]);
        }
      }
      busy = false;
    });
    poll.start();
    bool ended = false;
    QTimer::singleShot(0, batch, [&] {
      batch->click();
      ended = true;
    });
    const bool done = WaitFor([&] { return ended; }, "the batch run and its proposals");
    poll.stop();
    ASSERT_TRUE(done) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  }

  // The sales list's invoice page, F3: the last invoice in its form.
  void OpenTheLastInvoice() {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    list_->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kInvoices));
    list_->Browser()->setFocus();
    PressKey(Qt::Key_F3);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice"));
  }

  // The definitive print of the register `radio` from the register dialog,
  // "al" its default (`today`); true when a page was sent.
  bool PrintDefinitively(const char* radio, const rt::Date& today, bool expected) {
    registers::RunEnv env = registers::RunEnv::FromRun();
    env.today = today;
    env.report.today = today;
    env.report.fontFolder = pdf_test::InstallFolder();
    env.printerInstalled = true;
    bool sent = false;
    env.output = [&sent](const std::string&, bool) { return sent = true; };
    QPointer<registers::CONTASTA> dialog = new registers::CONTASTA(nullptr, env);
    dialog->show();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QRadioButton>(radio)->click();
    if (expected) sink_.AnswerNext(true);  // the journal reordered first
    dialog->Control<QPushButton>("STAMPA")->click();
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    dialog->close();
    return sent;
  }
};

TEST_F(BatchInvoiceRoad, TheRunProposesEachEntryAndAPrintPassesNoInvoiceOutOfTheBooks) {
  {
    // The customer's VAT number, which the invoices' print asks for.
    registry::ANAGRAFI subjects;
    for (subjects.GoTop(); !subjects.Eof() && rt::RTrim(subjects.NOME()) != "NERI SNC"; subjects.Skip()) {
    }
    ASSERT_TRUE(!subjects.Eof() && data::LOCKRR(subjects, 1, subjects.RecNo()) && subjects.PIVA("01234567897") &&
                subjects.Commit());
    subjects.Unlock();
  }
  ASSERT_NO_FATAL_FAILURE(PrintTheBook(D(12, 20), true));
  ASSERT_NO_FATAL_FAILURE(StoreDdt("1", D(12, 10)));
  ASSERT_NO_FATAL_FAILURE(StoreDdt("2", D(12, 12)));
  // Each invoice registered on the printed day: moved to the day after.
  sink_.AnswerNext(true);
  sink_.AnswerNext(true);
  std::vector<std::string> proposedOn;
  ASSERT_NO_FATAL_FAILURE(RunTheBatch(D(12, 20), {Qt::Key_F5, Qt::Key_Escape}, &proposedOn));
  EXPECT_EQ(proposedOn, (std::vector<std::string>{"21/12/2024", "21/12/2024"}));
  const std::vector<std::string> told = sink_.Texts(Event::Information);
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("- Fattura n° 1 del 20/12/24 - NERI SNC\r- Fattura n° 2 del 20/12/24 - NERI SNC"),
            std::string::npos)
      << told[0];
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
  EXPECT_NE(asked[1].find("saranno registrati con data 21/12/24"), std::string::npos) << asked[1];
  EXPECT_NE(asked[1].find("\rConfermi la registrazione del movimento contabile ?"), std::string::npos) << asked[1];
  const std::vector<std::string> left = sink_.Texts(Event::Warning);
  ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
  EXPECT_NE(left[0].find("non sono stati registrati in Prima Nota:\r- Fattura n° 2 del 20/12/24 - NERI SNC\r"),
            std::string::npos)
      << left[0];
  EXPECT_NE(left[0].find("salvandolo (F5)"), std::string::npos) << left[0];
  EXPECT_EQ(Documents(), (std::vector<std::string>{
                             "BVD 1 10/12/24 10/12/24 []", "BVD 2 12/12/24 12/12/24 []",
                             "BVF 1 21/12/24 20/12/24 [1] 21/12/24::61,00 21/12/24::-50,00 21/12/24:V:-11,00",
                             "BVF 2 21/12/24 20/12/24 []"}));
  EXPECT_EQ(DueDates(), (std::vector<std::string>{"19/01/25 61,00", "19/01/25 61,00"}));
  EXPECT_THAT(documents::testsupport::CheckBooks(true, {"BVF 2/2024"}), IsEmpty());

  const rt::Date salesPrinted = settings::ULDATA("V");
  for (const char* radio : {"RBLIBGIO", "RBIVA_V"}) {
    sink_.Clear();
    EXPECT_FALSE(PrintDefinitively(radio, D(12, 31), false)) << radio;
    const std::vector<std::string> refused = sink_.Texts(Event::Error);
    ASSERT_EQ(refused.size(), 1u) << radio << ::testing::PrintToString(refused);
    EXPECT_NE(refused[0].find("La stampa definitiva non è stata eseguita"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("\r- Fattura n° 2 del 20/12/24 - NERI SNC\r"), std::string::npos) << refused[0];
    EXPECT_EQ(refused[0].find("Fattura n° 1 "), std::string::npos) << refused[0];
  }
  EXPECT_EQ(settings::ULDATA("G"), D(12, 20));
  EXPECT_EQ(settings::ULDATA("V"), salesPrinted);

  // The road the clerk was told: the invoice (the last of its page) opened
  // by F3 and saved by F5, its entry proposed and saved.
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(OpenTheLastInvoice());
  ASSERT_NO_FATAL_FAILURE(SaveTheDocument(FormHoldingKeys(), D(12, 21), Qt::Key_F5));
  EXPECT_EQ(Documents().back(), "BVF 2 21/12/24 20/12/24 [1] 21/12/24::61,00 21/12/24::-50,00 21/12/24:V:-11,00");
  // Printed "al" the invoice's day: a print "al" 31/12 would close December
  // and the year, leaving no day of 2024 for the next invoice's entry.
  EXPECT_TRUE(PrintDefinitively("RBIVA_V", D(12, 21), true)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(settings::ULDATA("V"), D(12, 21));
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());

  // Another DDT invoiced on the register's printed day, the question
  // answered No: the invoice stays stored, out of the books, told once.
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(StoreDdt("3", D(12, 14)));
  sink_.AnswerNext(false);
  proposedOn.clear();
  ASSERT_NO_FATAL_FAILURE(RunTheBatch(D(12, 21), {}, &proposedOn));
  EXPECT_THAT(proposedOn, IsEmpty());
  const std::vector<std::string> askedAgain = sink_.Texts(Event::Question);
  ASSERT_EQ(askedAgain.size(), 1u) << ::testing::PrintToString(askedAgain);
  EXPECT_NE(askedAgain[0].find("stampati fino al giorno 21/12/24: il movimento contabile del documento non può "
                               "essere registrato il 21/12/24.\rIl documento e il suo movimento contabile saranno "
                               "registrati con data 22/12/24; la data del documento non cambia.\rConfermi la "
                               "registrazione del movimento contabile ?"),
            std::string::npos)
      << askedAgain[0];
  const std::vector<std::string> leftAgain = sink_.Texts(Event::Warning);
  ASSERT_EQ(leftAgain.size(), 1u) << ::testing::PrintToString(leftAgain);
  EXPECT_NE(leftAgain[0].find("non sono stati registrati in Prima Nota:\r- Fattura n° 3 del 21/12/24 - NERI SNC\r"),
            std::string::npos)
      << leftAgain[0];
  EXPECT_NE(leftAgain[0].find("salvandolo (F5)"), std::string::npos) << leftAgain[0];
  EXPECT_EQ(Documents().back(), "BVF 3 21/12/24 21/12/24 []");
  EXPECT_THAT(documents::testsupport::CheckBooks(true, {"BVF 3/2024"}), IsEmpty());
}

// A clerk who is not the administrator takes the road a refused print
// names for an invoice issued (printed) without its entry: the invoice
// opens read-only for that clerk, and F5 proposes its entry, which F5
// saves; the invoice stays as issued and the definitive print then passes.
// Once in the books, F5 on it says why nothing is saved.
TEST_F(BatchInvoiceRoad, AClerkWhoIsNotTheAdministratorPutsAnIssuedInvoiceIntoTheBooks) {
  ASSERT_NO_FATAL_FAILURE(StoreInvoiceWithoutItsEntry("10122024", D(12, 10)));
  {
    // Issued: its print marks it so.
    documents::MOVIDOC t;
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_TRUE(!t.Eof() && data::LOCKRR(t, 1, t.RecNo()) && t.ST2("P") && t.Commit());
    t.Unlock();
  }
  shell::Glob().operatorName = "ROSSI";
  shell::Glob().rightsLetter = "V";

  sink_.Clear();
  EXPECT_FALSE(PrintDefinitively("RBLIBGIO", D(12, 31), false));
  const std::vector<std::string> refused = sink_.Texts(Event::Error);
  ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(refused);
  EXPECT_NE(refused[0].find("\r- Fattura n° 1 del 10/12/24 - NERI SNC\r"), std::string::npos) << refused[0];
  EXPECT_NE(refused[0].find("salvandolo (F5)"), std::string::npos) << refused[0];

  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(OpenTheLastInvoice());
  EXPECT_FALSE(FormHoldingKeys()->findChild<QComboBox*>("CCBNOME")->isEnabled()) << "read-only";
  ASSERT_NO_FATAL_FAILURE(SaveTheDocument(FormHoldingKeys(), D(12, 10), Qt::Key_F5));
  EXPECT_EQ(Documents().back(), "BVF 1 10/12/24 10/12/24 [1] 10/12/24::61,00 10/12/24::-50,00 10/12/24:V:-11,00");
  {
    documents::MOVIDOC t({}, true, true);
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.ST2(), "P");
    EXPECT_EQ(rt::AllTrim(t.NOME()), "NERI SNC");
  }
  EXPECT_TRUE(PrintDefinitively("RBLIBGIO", D(12, 31), true)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(settings::ULDATA("G"), D(12, 10));

  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(OpenTheLastInvoice());
  QPointer<documents::form::MOVIFORM> again = FormHoldingKeys();
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(Event::Warning).empty(); }, "F5 tells why"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il documento risulta già stampato, solo\rl'amministratore ha il potere di "
                                     "modificarlo !"});
  EXPECT_FALSE(again.isNull());
  EXPECT_EQ(ShownProposal(), nullptr);
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

}  // namespace
