// The register numbers of a year's invoices as the clerk meets them: sales
// and purchase invoices typed by keys in the program's own windows, their
// entries proposed and saved by F5, among them an EU purchase the clerk
// books with the EU purchases' reason, a split-payment invoice to a public
// administration, and a purchase registered after one dated later. The
// number each entry form shows at its save is read from the form; after each
// definitive print of the registers (from the register dialog, the
// reordering question answered No or Yes) it is compared with the printed
// rows: a number shown and printed otherwise has been told, old and new.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/globals.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "journal/prnotaform.h"
#include "pdf/test_support.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "registers/contasta.h"
#include "registers/core/register_run.h"
#include "registers/core/worktables.h"
#include "registry/anagrafi.h"
#include "settings/parac.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"

namespace register_numbers_road {
namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::PressKey;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

// One document typed: its list, subject, registration day (ddmmyyyy), the
// supplier's number typed for a purchase, and the reason the clerk picks in
// its proposal ("" the one offered).
struct Typed {
  const char* list;
  const char* subject;
  const char* day;
  const char* number;
  const char* reason;
};

// What the clerk saw at a save: the entry's reason and the register number
// its form showed.
struct Saved {
  std::string reason;
  std::string shown;
};

// What a definitive print gave: the register number printed by day, the
// text of its pages, its VAT by the annual summary, and what the clerk was
// told after it.
struct Printed {
  std::map<std::string, std::string> byDay;
  std::string text;
  double vat = 0;
  std::vector<std::string> told;
};

// 2024 the working year; a customer, a public administration in split
// payment, an Italian and an EU supplier, an item sold at 50,00 and bought
// at 30,00 (VAT 22 %, the EU supplier's 0 %); the reasons of a sale, of the
// public administration's register (when `paReason`), of a purchase and of
// an EU purchase; the entries proposed at each document's save.
class RegisterNumbersRoad : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override { Prepare(true); }

  void Prepare(bool paReason) {
    FreshDataFolderTest::SetUp();
    LogInWithYears({"2024"});
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.accounts.mastroF = " 2";
    g.accounts.ivaV = " 3. 1.    1";
    g.accounts.ivaA = " 3. 1.    2";
    g.accounts.ivaP = " 3. 1.    3";
    g.settings.autoC = true;
    tables::IVA rates;
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
                rates.DETRAIBILE("S") && rates.Commit());
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("41") && rates.ALIQUOTA(0) && rates.DESCRIZ("N.I. ART. 41") &&
                rates.DETRAIBILE("S") && rates.Commit());
    rates.Unlock();
    registry::ANAGRAFI s;
    ASSERT_TRUE(s.Append() && s.NOME("NERI SNC") && s.RAGSOC("NERI SNC") && s.T1("X") && s.COD_IVA("22") &&
                s.PDCCLI(" 1. 1.    1") && s.Commit());
    ASSERT_TRUE(s.Append() && s.NOME("COMUNE DI ROMA") && s.RAGSOC("COMUNE DI ROMA") && s.T1("X") &&
                s.COD_IVA("22") && s.PDCCLI(" 1. 1.    2") && s.FATEL(2) && s.CODPA("UFABCD") && s.SPAY("S") &&
                s.Commit());
    ASSERT_TRUE(s.Append() && s.NOME("BIANCHI SRL") && s.RAGSOC("BIANCHI SRL") && s.T2("X") && s.COD_IVA("22") &&
                s.PDCFOR(" 2. 1.    1") && s.Commit());
    ASSERT_TRUE(s.Append() && s.NOME("MULLER GMBH") && s.RAGSOC("MULLER GMBH") && s.T2("X") && s.COD_IVA("41") &&
                s.PDCFOR(" 2. 1.    2") && s.Commit());
    s.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
                item.UNITA("PZ") && item.GIACENZA(100) && item.LISTINO1(50) && item.COSTO_ULT(30) &&
                item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
    item.Unlock();
    for (const auto& [code, name, pe] :
         std::vector<std::tuple<const char*, const char*, const char*>>{
             {" 1. 1.    1", "NERI SNC", "P"},          {" 1. 1.    2", "COMUNE DI ROMA", "P"},
             {" 2. 1.    1", "BIANCHI SRL", "P"},       {" 2. 1.    2", "MULLER GMBH", "P"},
             {" 3. 1.    1", "IVA VENDITE", "P"},       {" 3. 1.    2", "IVA ACQUISTI", "P"},
             {" 3. 1.    3", "IVA SPLIT PAYMENT", "P"}, {"60. 1.    1", "ACQUISTI", "C"},
             {"70. 1.    1", "RICAVI", "E"}}) {
      Put("PDC", {{"PE", std::string(pe)}, {"CODICE", std::string(code)}, {"DES_SUBCON", std::string(name)}});
    }
    Reason("FATTURA VENDITA", "V",
           {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
    if (paReason) {
      Reason("FATTURA P.A.", "P",
             {{" 1", "ENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    3", "IVA", "A", "P"}});
    }
    Reason("FATTURA ACQUISTO", "A",
           {{" 2", "FORNITORE", "A", ""}, {"60. 1.    1", "ACQUISTI", "D", ""}, {" 3. 1.    2", "IVA", "D", "A"}});
    Reason("ACQUISTO CEE", "E", {{" 2", "FORNITORE", "A", ""}, {"60. 1.    1", "ACQUISTI", "D", ""}});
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

  // The document typed by keys in a new form of its list's invoices (F2),
  // saved by F5; its entry proposed, its reason switched when the clerk
  // picks another, saved by F5. Returns the proposal's reason and the
  // number the entry form showed at its save.
  Saved Type(const Typed& t) {
    Saved out;
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    main_.Dispatch(t.list);
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    QMdiSubWindow* active = main_.MdiArea()->activeSubWindow();
    auto* list = active != nullptr ? qobject_cast<documents::lists::MOVIMENTI*>(active->widget()) : nullptr;
    if (list == nullptr) {
      ADD_FAILURE() << "no list";
      return out;
    }
    for (int i = 0; i < list->Tabs()->count(); ++i) {
      if (list->Tabs()->tabText(i) == "Fatture") list->Tabs()->setCurrentIndex(i);
    }
    list->Browser()->setFocus();
    PressKey(Qt::Key_F2);
    if (!WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new document")) return out;
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    const auto typeInto = [&](const char* name, const char* text) {
      auto* box = form->findChild<QLineEdit*>(name);
      ASSERT_NE(box, nullptr) << name;
      box->setFocus();
      box->selectAll();
      QTest::keyClicks(box, text);
    };
    typeInto("CDATAPROT", t.day);
    // A purchase carries the supplier's number and date.
    if (*t.number != '\0') {
      typeInto("CNUMDOC", t.number);
      typeInto("CDATADOC", t.day);
    }
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), t.subject);
    PressKey(Qt::Key_Tab);
    // The customer's last sale's rows come by themselves.
    if (form->Grid()->model()->rowCount() == 0) {
      typeInto("CCODICE", "1001");
      PressKey(Qt::Key_Return);
    }
    if (!WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001")) return out;
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    if (!WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the document closed by F5") ||
        !WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "the document's entry proposed")) {
      ADD_FAILURE() << ::testing::PrintToString(sink_.Texts(Event::Error));
      return out;
    }
    QPointer<journal::PRNOTAFORM> entry = wiring::testsupport::ShownProposal();
    auto* reason = entry->CCBCAUSALE();
    out.reason = reason->currentText().toStdString();
    if (*t.reason != '\0') {
      sink_.AnswerNext(true);  // the lines proposed again
      reason->setCurrentIndex(reason->findText(t.reason));
      emit reason->activated(reason->currentIndex());
    }
    QObject::connect(entry, &journal::PRNOTAFORM::saved,
                     [&out, e = entry.data()](uint32_t) { out.shown = e->SC_STATO()->text().toStdString(); });
    entry->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(entry));
    QWidget* keys = QApplication::focusWidget();
    QTest::keyClick(keys != nullptr ? keys : entry.data(), Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
    main_.MdiArea()->closeAllSubWindows();
    return out;
  }

  // The register `radio` printed definitively to `to` from the register
  // dialog, the reordering question answered `reorder`.
  Printed Print(const char* radio, const rt::Date& to, bool reorder) {
    sink_.Clear();
    registers::RunEnv env = registers::RunEnv::FromRun();
    env.today = D(12, 31);
    env.report.today = D(12, 31);
    env.report.fontFolder = pdf_test::InstallFolder();
    env.printerInstalled = true;
    std::string file;
    env.output = [&file](const std::string& f, bool) {
      file = f;
      return true;
    };
    QPointer<registers::CONTASTA> dialog = new registers::CONTASTA(nullptr, env);
    dialog->show();
    dialog->Control<QRadioButton>(radio)->click();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QLineEdit>("CTODATA")->setText(QString::fromStdString(rt::DTOC(to)));
    sink_.AnswerNext(reorder);
    dialog->Control<QPushButton>("STAMPA")->click();
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    dialog->close();
    Printed p;
    EXPECT_THAT(sink_.Texts(Event::Error), IsEmpty()) << radio;
    EXPECT_FALSE(file.empty()) << radio << " not printed";
    if (file.empty()) return p;
    p.text = pdf_test::PdfText(file);
    registers::S_REGIVA rows(true, true);
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      if (!rows.DATAPROT().IsEmpty()) p.byDay[rt::DTOC(rows.DATAPROT())] = rt::AllTrim(rows.NUMPROT());
    }
    registers::S_RIVA summary(true, true);
    for (summary.GoTop(); !summary.Eof(); summary.Skip()) {
      if (rt::AllTrim(summary.NTRI()) == "A") p.vat += summary.IMPOSTA();
    }
    p.vat = rt::Round(p.vat, 2);
    for (const std::string& w : sink_.Texts(Event::Warning)) {
      if (w.find("La numerazione ha cambiato") != std::string::npos) p.told.push_back(w);
    }
    return p;
  }

  shell::MAINWINDOW main_{false};
};

class RegisterNumbersYear : public RegisterNumbersRoad, public ::testing::WithParamInterface<bool> {};

TEST_P(RegisterNumbersYear, EveryNumberShownAtASaveIsPrintedOrToldChanged) {
  const bool reorder = GetParam();
  struct Doc {
    Typed typed;
    const char* day;  // as the register prints it
    Saved saved;
  };
  std::vector<Doc> purchases = {
      {{"_ACQUISTI", "BIANCHI SRL", "10012024", "A1", ""}, "10/01/24", {}},
      {{"_ACQUISTI", "BIANCHI SRL", "10032024", "A2", ""}, "10/03/24", {}},
      // Registered after the one of 10/03, dated before it.
      {{"_ACQUISTI", "BIANCHI SRL", "05032024", "A3", ""}, "05/03/24", {}},
      {{"_ACQUISTI", "BIANCHI SRL", "15042024", "A4", ""}, "15/04/24", {}},
  };
  Doc eu{{"_ACQUISTI", "MULLER GMBH", "05022024", "E1", "ACQUISTO CEE"}, "05/02/24", {}};
  std::vector<Doc> sales = {
      {{"_VENDITE", "NERI SNC", "15012024", "", ""}, "15/01/24", {}},
      {{"_VENDITE", "NERI SNC", "10022024", "", ""}, "10/02/24", {}},
  };
  Doc pa{{"_VENDITE", "COMUNE DI ROMA", "20012024", "", ""}, "20/01/24", {}};
  for (Doc* d : {&purchases[0], &sales[0], &pa, &eu, &sales[1], &purchases[1], &purchases[2], &purchases[3]}) {
    d->saved = Type(d->typed);
    ASSERT_FALSE(HasFailure()) << d->typed.subject << " " << d->typed.day;
    sink_.Clear();
  }
  EXPECT_EQ(pa.saved.reason, "FATTURA P.A.") << "a split payment's entry proposed in its own register";
  EXPECT_EQ(pa.saved.shown, "") << "the public administration's register has no counter: numbered at its print";
  EXPECT_EQ(eu.saved.shown, "1 (provvisorio)") << "its own register's first";
  EXPECT_EQ(purchases[0].saved.shown, "1 (provvisorio)");
  EXPECT_EQ(purchases[1].saved.shown, "2 (provvisorio)") << "the EU purchase took no purchases' number";
  EXPECT_EQ(sales[1].saved.shown, "2 (provvisorio)") << "the split-payment invoice took no sales number";

  // Each number shown is the one printed, or the clerk was told the change.
  const auto compare = [](const std::vector<Doc*>& docs, const Printed& p, const char* book) {
    std::string told;
    for (const std::string& t : p.told) told += t;
    for (const Doc* d : docs) {
      const auto printed = p.byDay.find(d->day);
      if (printed == p.byDay.end()) continue;
      const std::string shown = d->saved.shown.substr(0, d->saved.shown.find(' '));
      const std::string change = std::string(book) + ": il n° " + shown + " ora è il n° " + printed->second + " (" +
                                 std::string(d->day);
      if (shown == printed->second) {
        EXPECT_THAT(told, ::testing::Not(HasSubstr(change))) << d->day;
      } else {
        EXPECT_THAT(told, HasSubstr(change)) << d->day << " shown " << shown << " printed " << printed->second;
      }
    }
  };
  const std::vector<Doc*> bought = {&purchases[0], &purchases[1], &purchases[2], &purchases[3]};

  const Printed march = Print("RBIVA_A", D(3, 31), reorder);
  EXPECT_EQ(march.byDay, (std::map<std::string, std::string>{{"10/01/24", "1"}, {"05/03/24", "2"}, {"10/03/24", "3"}}));
  ASSERT_EQ(march.told.size(), 1u) << "the registration out of date order is told";
  EXPECT_THAT(march.told[0],
              HasSubstr("Acquisti: il n° 3 ora è il n° 2 (05/03/24 FATTURA ACQUISTO n° A3 BIANCHI SRL)"));
  EXPECT_THAT(march.told[0], HasSubstr("Acquisti: il n° 2 ora è il n° 3 (10/03/24"));
  compare(bought, march, "Acquisti");

  const Printed year = Print("RBIVA_A", D(12, 31), !reorder);
  EXPECT_EQ(year.byDay, (std::map<std::string, std::string>{{"15/04/24", "4"}}));
  EXPECT_THAT(year.told, IsEmpty());
  compare(bought, year, "Acquisti");

  const Printed euYear = Print("RBIVA_E", D(12, 31), reorder);
  EXPECT_EQ(euYear.byDay, (std::map<std::string, std::string>{{"05/02/24", "1"}}));
  EXPECT_THAT(euYear.told, IsEmpty());

  // The split-payment invoice is on the public administration's page only,
  // its VAT out of the sales register's.
  const Printed sold = Print("RBIVA_V", D(12, 31), reorder);
  EXPECT_EQ(sold.byDay, (std::map<std::string, std::string>{{"15/01/24", "1"}, {"10/02/24", "2"}}));
  EXPECT_THAT(sold.told, IsEmpty());
  compare({&sales[0], &sales[1]}, sold, "Vendite");
  EXPECT_EQ(sold.text.find("COMUNE DI ROMA"), std::string::npos) << sold.text;
  EXPECT_EQ(sold.vat, 22) << "two invoices of 50,00 at 22 %";
  const Printed publicAdministration = Print("RBIVA_P", D(12, 31), !reorder);
  EXPECT_EQ(publicAdministration.byDay, (std::map<std::string, std::string>{{"20/01/24", "1"}}));
  EXPECT_NE(publicAdministration.text.find("COMUNE DI ROMA"), std::string::npos) << publicAdministration.text;
  EXPECT_EQ(publicAdministration.vat, 11);
  EXPECT_THAT(publicAdministration.told, IsEmpty()) << "it showed no number";
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, RegisterNumbersYear, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ReorderedFirst" : "NotReorderedFirst");
                         });

// A firm without a reason of the public administration's register: the
// split-payment invoice's proposal says so before its entry is saved, and
// where such a reason is made.
class NoPaReasonRoad : public RegisterNumbersRoad {
 protected:
  void SetUp() override { Prepare(false); }
};

TEST_F(NoPaReasonRoad, TheSplitPaymentProposalTellsWhereTheReasonIsMade) {
  main_.activateWindow();
  const Saved saved = Type({"_VENDITE", "COMUNE DI ROMA", "20012024", "", ""});
  EXPECT_EQ(saved.reason, "FATTURA VENDITA");
  EXPECT_THAT(sink_.Texts(Event::Warning),
              ::testing::Contains(::testing::AllOf(
                  HasSubstr("split payment"), HasSubstr("proposto con la causale \"FATTURA VENDITA\""),
                  HasSubstr("Causali Contabili' serve una causale di tipo P (Vendite PA) con una riga in dare sul "
                            "mastro Clienti (1)"))));
}

}  // namespace
}  // namespace register_numbers_road
