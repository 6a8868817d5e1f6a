// The print dialog and the balances dialog driven as a user does.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "base/globals.h"
#include "duedates/core/todo.h"
#include "duedates/reports/reports_test_support.h"
#include "duedates/reports/saldiage.h"
#include "duedates/reports/stampage.h"
#include "platform/testing/wait_for.h"
#include "ui/radio_keys.h"

namespace duedates::reports {
namespace {

using zubo::testwait::WaitFor;

using testsupport::Due;
using Event = rt::RecordingSink::Event;

// Fixture for tests that drive the dialogs through their named controls, with clicks and keys, and
// read the results back from the boxes, from Choice() or from the messages recorded in sink_.
class ReportWindowsTest : public testsupport::ReportsTest {
 protected:
  // The balances of two due dates, 1.000,00 on 5 March and 300,00 on
  // 5 April 2024, shown and active.
  QPointer<SALDIAGE> OpenBalances() {
    AddDue({.data = D(3, 5), .soggetto = "Bianchi", .importo = 1000});
    AddDue({.data = D(4, 5), .soggetto = "Rossi", .importo = 300});
    // The table is opened after both records are written and stands on the first, dated 5 March
    // 2024, so the dialog's period starts out as 1 January to 5 March.
    todo_ = std::make_unique<duedates::TODO>();
    todo_->GoTo(1);
    QPointer<SALDIAGE> dialog = new SALDIAGE(nullptr, *todo_, 2024, rt::Date::FromYmd(2024, 6, 1));
    dialog->show();
    dialog->activateWindow();
    // Key tests need the window active for focus to work. EXPECT is used because ASSERT cannot
    // return from a function with a result; callers check isActiveWindow() themselves.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    return dialog;
  }

  // The dialog receives this table by reference, so it is a member and outlives the helper that
  // opens it.
  std::unique_ptr<duedates::TODO> todo_;
};

// Checks the default week and the coupling of the two period boxes. With Wednesday 20 March 2024
// as the working date, the proposed period is the following Monday to Sunday, 25 to 31 March,
// while the single day stays the 5th.
TEST_F(ReportWindowsTest, PrintDialogCouplesItsBoxesAndReturnsTheChoice) {
  const rt::Date working = rt::Date::FromYmd(2024, 3, 20);  // a Wednesday
  STAMPAGE dialog(nullptr, {"--- Tutte ---", rt::PadR("Ri.Ba.", 20)}, D(3, 5), false, working, root_.file("x"));
  auto* day = dialog.Control<QCheckBox>("CB_GIORNALIERA");
  auto* period = dialog.Control<QCheckBox>("CB_PERIODO");
  EXPECT_TRUE(day->isChecked());
  EXPECT_EQ(dialog.Control<QDateEdit>("CDAL")->date(), QDate(2024, 3, 25));
  EXPECT_EQ(dialog.Control<QDateEdit>("CAL")->date(), QDate(2024, 3, 31));
  EXPECT_FALSE(dialog.Control<QDateEdit>("CDAL")->isEnabled());
  EXPECT_EQ(dialog.Control<QComboBox>("CBCAT")->currentText(), "--- Tutte ---");
  // Ticking the period unticks the day and swaps which date boxes can be edited; the choice must
  // then carry the week and not the 5th.
  period->click();
  EXPECT_FALSE(day->isChecked());
  EXPECT_TRUE(dialog.Control<QDateEdit>("CDAL")->isEnabled());
  EXPECT_FALSE(dialog.Control<QDateEdit>("CDATA")->isEnabled());
  dialog.Control<QCheckBox>("CBEVASE")->click();
  QTest::mouseClick(dialog.Control<QPushButton>("STAMPA"), Qt::LeftButton);
  // Fatal on failure, because the choice is worth reading only once the print was accepted.
  ASSERT_TRUE(dialog.OKSTAMPA());
  EXPECT_EQ(dialog.Choice().from, D(3, 25));
  EXPECT_EQ(dialog.Choice().to, D(3, 31));
  EXPECT_EQ(dialog.Choice().state, "X");
  EXPECT_FALSE(dialog.Choice().exportData);

  // With the day box cleared and the period box left alone, neither limit applies, and both dates
  // come back empty.
  STAMPAGE none(nullptr, {"--- Tutte ---"}, D(3, 5), false, working, "");
  none.Control<QCheckBox>("CB_GIORNALIERA")->click();
  QTest::mouseClick(none.Control<QPushButton>("STAMPA"), Qt::LeftButton);
  EXPECT_TRUE(none.Choice().from.IsEmpty());
  EXPECT_TRUE(none.Choice().to.IsEmpty());
}

// In export mode the settled box is ticked and locked, as is the export box itself. An empty
// destination refuses the print with an error but keeps the dialog usable: the same object accepts
// the second click once the folder is filled in.
TEST_F(ReportWindowsTest, ExportModeFixesItsBoxesAndChecksTheFolder) {
  STAMPAGE dialog(nullptr, {"--- Tutte ---"}, rt::Date(), true, D(3, 20), "");
  EXPECT_TRUE(dialog.Control<QCheckBox>("CBEVASE")->isChecked());
  EXPECT_FALSE(dialog.Control<QCheckBox>("CBEVASE")->isEnabled());
  EXPECT_FALSE(dialog.Control<QCheckBox>("CBEXP")->isEnabled());
  EXPECT_EQ(dialog.Control<QPushButton>("STAMPA")->toolTip(), "Invia al sistema di scambio dati");
  QTest::mouseClick(dialog.Control<QPushButton>("STAMPA"), Qt::LeftButton);
  EXPECT_FALSE(dialog.OKSTAMPA());
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"Indicare la destinazione del file di esportazione dati !"}));
  dialog.Control<QLineEdit>("CPATH")->setText(QString::fromStdString(root_.file("prog")));
  QTest::mouseClick(dialog.Control<QPushButton>("STAMPA"), Qt::LeftButton);
  EXPECT_TRUE(dialog.OKSTAMPA());
  EXPECT_EQ(dialog.Choice().destination, root_.file("prog"));
}

TEST_F(ReportWindowsTest, ReturnInAnyChoicePrintsAndOnAbandonLeaves) {
  const rt::Date working = rt::Date::FromYmd(2024, 3, 20);
  // A new dialog for each field, so that an acceptance left from one field cannot make the next
  // one pass.
  for (const char* field : {"CB_GIORNALIERA", "CDATA", "CBCAT", "CBEVASE"}) {
    SCOPED_TRACE(field);
    STAMPAGE dialog(nullptr, {"--- Tutte ---"}, D(3, 5), false, working, "");
    dialog.show();
    QWidget* focus = dialog.Control<QWidget>(field);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(dialog.OKSTAMPA());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice().from, D(3, 5));
    EXPECT_FALSE(dialog.isVisible());
  }

  // A refused export keeps the dialog open on the folder; Return there tries again.
  STAMPAGE exporting(nullptr, {"--- Tutte ---"}, rt::Date(), true, D(3, 20), "");
  exporting.show();
  // The destination is still empty here, so Return is refused and the window must stay open.
  QTest::keyClick(exporting.Control<QCheckBox>("CB_GIORNALIERA"), Qt::Key_Return);
  EXPECT_FALSE(exporting.OKSTAMPA());
  EXPECT_TRUE(exporting.isVisible());
  auto* folder = exporting.Control<QLineEdit>("CPATH");
  QTest::keyClicks(folder, QString::fromStdString(root_.file("prog")));
  QTest::keyClick(folder, Qt::Key_Return);
  EXPECT_TRUE(exporting.OKSTAMPA());

  // On this button Return has to reject, although in the other controls tried above it prints.
  STAMPAGE abandoned(nullptr, {"--- Tutte ---"}, D(3, 5), false, working, "");
  abandoned.show();
  abandoned.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&abandoned));
  auto* abbandona = abandoned.Control<QPushButton>("ABBANDONA");
  abbandona->setFocus();
  QTest::keyClick(abbandona, Qt::Key_Return);
  EXPECT_FALSE(abandoned.OKSTAMPA());
  EXPECT_EQ(abandoned.result(), QDialog::Rejected);
  EXPECT_FALSE(abandoned.isVisible());
}

// Follows one receivable of 1000 and one payable of 1500 through the totals, then through the bank
// receipts opened for each side. Over both sides the total is 1000 - 1500 = -500, shown without
// its sign but in red, and placed in the credit box of the balance.
TEST_F(ReportWindowsTest, BalancesShowTheTotalDueAndOpenBankReceiptsForASide) {
  AddDue({.data = D(3, 5), .soggetto = "Bianchi", .importo = 1000});
  AddDue({.data = D(3, 6), .soggetto = "Verdi", .importo = 1500, .paga = true});
  {
    auto banks = data::OpenTable("BANKT");
    // The bank gets no ledger account, so its balance adds nothing and the final 500,00 comes from
    // the due dates alone.
    ASSERT_EQ(data::AppendRecord(*banks,
                                 [](db::DbServer& t) {
                                   auto& r = static_cast<data::DataTable&>(t);
                                   return r.PutText("DES", "Banca Uno") && r.PutText("AGENZIA", "Centro") &&
                                          r.PutText("IBAN", "IT60X0542811101000000123456") &&
                                          r.PutText("ABI", "05428") && r.PutText("CAB", "11101") &&
                                          r.PutText("BAZ", "X");
                                 }),
              data::WriteResult::kWritten);
  }
  // Copies the banks present at this moment into the balance table, so it has to run after the
  // bank is written and before the dialog opens.
  ASSERT_TRUE(FillBankAccounts(D(6, 1)));
  auto todo = std::make_unique<duedates::TODO>();
  todo->GoTo(1);
  RibaOpening asked;
  int opened = 0;
  // Stands in for the bank receipts window and records what it was asked. It refers to the locals
  // `asked` and `opened`, hence the reset to an empty opener before the test ends.
  SetBankReceiptOpener([&](QWidget*, db::DbServer&, const RibaOpening& o) {
    asked = o;
    ++opened;
  });
  QPointer<SALDIAGE> dialog = new SALDIAGE(nullptr, *todo, 2024, rt::Date::FromYmd(2024, 6, 1));
  dialog->show();
  EXPECT_EQ(dialog->Control<QDateEdit>("CFROMDATA")->date(), QDate(2024, 1, 1));
  EXPECT_EQ(dialog->Control<QDateEdit>("CTODATA")->date(), QDate(2024, 3, 5));
  // The opening period ends on the 5th, the date of the current record; moving the end to the 31st
  // brings in the payable of the 6th.
  dialog->Control<QDateEdit>("CTODATA")->setDate(QDate(2024, 3, 31));
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), "500,00");
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(dialog->Control<QLineEdit>("CSAVERE")->text(), "500,00");
  EXPECT_EQ(dialog->Control<QLineEdit>("CSDARE")->text(), "");
  // The account number is the last twelve characters of the IBAN, and the description joins bank
  // and agency with "Ag.", both as FillBankAccounts builds them.
  EXPECT_EQ(dialog->Control<QLineEdit>("CCONTO")->text(), "000000123456");
  EXPECT_EQ(dialog->Control<QLineEdit>("CDESCONTO")->text(), "Banca Uno Ag. Centro");
  // Bank receipts belong to one side, so the button stays disabled while both sides are shown.
  auto* riba = dialog->Control<QPushButton>("RIBA");
  EXPECT_FALSE(riba->isEnabled());
  // With receivables alone the payable drops out: the total is 1000 and one subject remains in the
  // list.
  dialog->Control<QRadioButton>("RB_ATT")->click();
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), "1.000,00");
  EXPECT_EQ(dialog->Control<QComboBox>("CB_ANA")->count(), 1);
  ASSERT_TRUE(riba->isEnabled());
  QTest::mouseClick(riba, Qt::LeftButton);
  ASSERT_EQ(opened, 1);
  EXPECT_FALSE(asked.paga);
  EXPECT_EQ(asked.mode, "P");
  EXPECT_EQ(asked.abi, "05428");
  EXPECT_EQ(asked.account, "000000123456");
  EXPECT_DOUBLE_EQ(asked.total, 1000);
  EXPECT_EQ(asked.from, "01/01/24");
  // The opener must receive the new side at the second click, with the flag and the mode letter
  // both changed.
  dialog->Control<QRadioButton>("RB_PASS")->click();
  QTest::mouseClick(riba, Qt::LeftButton);
  EXPECT_TRUE(asked.paga);
  EXPECT_EQ(asked.mode, "N");
  SetBankReceiptOpener({});
  dialog->close();
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the balances window deleted"));
}

// Two banks share a ledger account holding 1000, and 1500 is payable. The liquid balance goes from
// 2000 to 2000 - 1500 = 500 in debit, while the chosen account alone goes from 1000 to -500 and so
// shows 500,00 in credit.
TEST_F(ReportWindowsTest, BalancesStartFromTheBanksLedgerBalances) {
  AddDue({.data = D(3, 6), .soggetto = "Verdi", .importo = 1500, .paga = true});
  // The account code must be the same string, inner blanks included, in the account, the banks and
  // the journal line, because the balance is looked up by it.
  AddAccount("18. 1.    1", "Banche", "Banca Uno c/c");
  AddBank("Banca Uno", "IT60X0542811101000000123456", "18. 1.    1");
  AddBank("Banca Due", "IT60X0306911101000000654321", "18. 1.    1");
  AddLine("18. 1.    1", D(1, 1), 1000, 0, "B");
  // Balances are computed during this call, so the journal line has to exist already; its date, 1
  // January, is the first day counted.
  ASSERT_TRUE(FillBankAccounts(D(6, 1)));
  auto todo = std::make_unique<duedates::TODO>();
  todo->GoTo(1);
  QPointer<SALDIAGE> dialog = new SALDIAGE(nullptr, *todo, 2024, rt::Date::FromYmd(2024, 6, 1));
  dialog->show();
  // Both banks stand on the same account: the liquid balance counts it twice,
  // as the sum over the list's rows.
  EXPECT_EQ(dialog->Control<QLineEdit>("CTDARE")->text(), "2.000,00");
  EXPECT_EQ(dialog->Control<QLineEdit>("CTAVERE")->text(), "");
  EXPECT_EQ(dialog->Control<QLabel>("FT_SALDOA")->text(), "Saldo Banche");
  EXPECT_EQ(dialog->Control<QLabel>("FT_SALDOF")->text(), "Banche alla scadenza");
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), "1.500,00");
  EXPECT_EQ(dialog->Control<QLineEdit>("CSDARE")->text(), "500,00");
  EXPECT_EQ(dialog->Control<QLineEdit>("CCDARE")->text(), "");
  EXPECT_EQ(dialog->Control<QLineEdit>("CCAVERE")->text(), "500,00");
  dialog->close();
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the balances window deleted"));
}

// The balances dialog as a clerk types over what the boxes show: Ctrl+A and
// a whole date in "dal" and "al" (two- or four-digit year, with or without
// separators), a date that does not exist refused in words; Tab then enters
// the sides on the chosen one and the arrows choose. A box entered by
// Shift+Tab takes a whole date as well.
TEST_F(ReportWindowsTest, BalancesTakeAWholeDateTypedOverTheSelection) {
  ui::InstallRadioKeys();
  QPointer<SALDIAGE> dialog = OpenBalances();
  ASSERT_TRUE(dialog->isActiveWindow());
  auto* from = dialog->Control<QDateEdit>("CFROMDATA");
  auto* to = dialog->Control<QDateEdit>("CTODATA");
  // Enters the box as Tab would, selects the whole text and types over it. The closing Tab goes to
  // whichever widget holds the focus by then, which need not be the box itself.
  const auto typeOver = [](QDateEdit* box, const char* keys) {
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  };
  // Six digits are read as day, month and two-digit year: 1 February 2024.
  typeOver(from, "010224");
  EXPECT_EQ(from->date(), QDate(2024, 2, 1));
  typeOver(to, "31/03/2024");
  EXPECT_EQ(to->date(), QDate(2024, 3, 31));
  // From 1 February to 31 March the period holds the 1000 of 5 March but not the 300 of 5 April.
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), "1.000,00");
  EXPECT_TRUE(sink_.Entries().empty());
  // April has 30 days, so the box keeps 31 March. The warning shows the typed date with slashes in
  // place of the dots.
  typeOver(to, "31.04.24");
  EXPECT_EQ(to->date(), QDate(2024, 3, 31)) << "a day April lacks became another date";
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Data non valida: 31/04/24"});
  EXPECT_TRUE(to->hasFocus()) << "the refused date is left behind";
  // Moving the end to 30 April takes in the second due date: 1000 + 300.
  typeOver(to, "300424");
  EXPECT_EQ(to->date(), QDate(2024, 4, 30));
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), "1.300,00");
  EXPECT_EQ(QApplication::focusWidget(), dialog->Control<QRadioButton>("RB_ALL")) << "Tab enters on the chosen side";
  // Two steps left from RB_ALL arrive at RB_ATT, and the choice must take effect as a click would,
  // enabling the bank receipts button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_TRUE(dialog->Control<QRadioButton>("RB_ATT")->isChecked());
  EXPECT_TRUE(dialog->Control<QPushButton>("RIBA")->isEnabled()) << "the side chosen by the arrows is not taken";

  // Entered by Shift+Tab from the box after it, the box shows its year
  // selected: the digits typed are still a whole date from the day.
  const auto backInto = [](QDateEdit* box, const char* keys) {
    QWidget* next = box->nextInFocusChain();
    // Passes over the box's own inner widgets, those that Tab does not reach and disabled ones, so
    // that Shift+Tab from the widget found leads straight back into the box.
    while (box->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled()) {
      next = next->nextInFocusChain();
    }
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClicks(box, keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  };
  // Drops the warning of the earlier part, so the comparison below sees just the one raised here.
  sink_.Clear();
  backInto(from, "011223");
  EXPECT_EQ(from->date(), QDate(2023, 12, 1));
  // Refused for February, so the end remains 30 April from the first part; the warning keeps the
  // four-digit year as typed.
  backInto(to, "31022024");
  EXPECT_EQ(to->date(), QDate(2024, 4, 30));
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Data non valida: 31/02/2024"});
  dialog->close();
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the balances window deleted"));
}

// The balances' "al" box entered by Tab, then clicked in its month while
// it has the keys: a whole date typed is the period's end, or is refused in
// words and the period stays as it was.
TEST_F(ReportWindowsTest, APeriodBoxClickedInUseTakesAWholeDateOrRefusesIt) {
  shell::Glob().workingYear = "2024";
  QPointer<SALDIAGE> dialog = OpenBalances();
  ASSERT_TRUE(dialog->isActiveWindow());
  auto* to = dialog->Control<QDateEdit>("CTODATA");
  // The mouse must hit the line edit inside the date box, since that is where a click places the
  // cursor.
  auto* line = to->findChild<QLineEdit*>();
  // The rows run in order on one dialog. A refused row expects the date left by the row before it,
  // so both refusals at the end still show 28 February 2027; reordering the rows changes what they
  // must expect.
  const struct {
    const char* keys;
    QDate date;
    const char* words;  // nullptr: taken
  } cases[] = {
      {"31032024", QDate(2024, 3, 31), nullptr},
      {"20012027", QDate(2027, 1, 20), nullptr},
      {"31012027", QDate(2027, 1, 31), nullptr},
      {"28022027", QDate(2027, 2, 28), nullptr},
      {"30022027", QDate(2027, 2, 28), "Data non valida: 30/02/2027"},
      {"28028022", QDate(2027, 2, 28), "Data non valida: 28/02/8022"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sink_.Clear();
    // Focus goes elsewhere first, so that each row enters the box anew.
    dialog->Control<QRadioButton>("RB_ATT")->setFocus(Qt::TabFocusReason);
    to->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(to->hasFocus());
    // The click lands just past the width of "01/0", between the two digits of the month. It
    // removes the selection made on entry, which the check below confirms before typing starts.
    QTest::mouseClick(line, Qt::LeftButton, {},
                      QPoint(line->fontMetrics().horizontalAdvance("01/0") + 2, line->height() / 2));
    ASSERT_FALSE(line->hasSelectedText());
    QTest::keyClicks(to, c.keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(to->date(), c.date);
    EXPECT_EQ(sink_.Texts(Event::Warning), c.words != nullptr ? std::vector<std::string>{c.words}
                                                                : std::vector<std::string>{});
  }
  // The period now runs from 1 January 2024 to 28 February 2027 and covers both due dates: 1000 +
  // 300.
  EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), "1.300,00");
  dialog->close();
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the balances window deleted"));
}

// The balances dialog by keys: the period typed in "dal"/"al" is taken (or
// refused with a message when the day does not exist), F8 opens the bank
// receipts of the side chosen, F4 leaves; each key named in its tooltip.
TEST_F(ReportWindowsTest, BalancesByKeysWithThePeriodTyped) {
  AddDue({.data = D(3, 5), .soggetto = "Bianchi", .importo = 1000});
  AddDue({.data = D(4, 5), .soggetto = "Rossi", .importo = 300});
  AddBank("Banca Uno", "IT60X0542811101000000123456", "");
  ASSERT_TRUE(FillBankAccounts(D(6, 1)));
  auto todo = std::make_unique<duedates::TODO>();
  todo->GoTo(1);
  int opened = 0;
  RibaOpening asked;
  // Keeps the last request and counts the calls; the count is what the wait after F8 looks at.
  SetBankReceiptOpener([&](QWidget*, db::DbServer&, const RibaOpening& o) {
    asked = o;
    ++opened;
  });
  QPointer<SALDIAGE> dialog = new SALDIAGE(nullptr, *todo, 2024, rt::Date::FromYmd(2024, 6, 1));
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  auto* to = dialog->Control<QDateEdit>("CTODATA");
  struct Case {
    const char* typed;
    QDate date;
    const char* total;
    bool refused;
  };
  // The order matters: the refused 31 February must leave the date and total of the row before it,
  // 31 March and 1.000,00.
  const Case cases[] = {{"30042024", QDate(2024, 4, 30), "1.300,00", false},
                        {"31032024", QDate(2024, 3, 31), "1.000,00", false},
                        {"31022024", QDate(2024, 3, 31), "1.000,00", true}};
  for (const Case& c : cases) {
    sink_.Clear();
    // The field entered anew by Tab: its day is chosen.
    dialog->Control<QRadioButton>("RB_ATT")->setFocus(Qt::TabFocusReason);
    to->setFocus(Qt::TabFocusReason);
    // No Tab follows, so the date and the total must be up to date as soon as the eighth digit is
    // typed.
    QTest::keyClicks(to, c.typed);
    EXPECT_EQ(to->date(), c.date) << c.typed;
    EXPECT_EQ(dialog->Control<QLineEdit>("CTOTSCAD")->text(), c.total) << c.typed;
    // Counts recorded entries of whatever kind, so an accepted date must produce no message at
    // all.
    EXPECT_EQ(sink_.Entries().size(), c.refused ? 1u : 0u) << c.typed;
  }
  auto* riba = dialog->Control<QPushButton>("RIBA");
  EXPECT_EQ(riba->toolTip(), "F8 - Ricevute Bancarie");
  EXPECT_EQ(dialog->Control<QPushButton>("STAMPA")->toolTip(), "F7 - Stampa");
  EXPECT_EQ(dialog->Control<QPushButton>("ABBANDONA")->toolTip(), "F4 - Abbandona");
  // "Attive" by Space, then F8.
  dialog->Control<QRadioButton>("RB_ATT")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog->Control<QRadioButton>("RB_ATT"), Qt::Key_Space);
  ASSERT_TRUE(riba->isEnabled());
  // The key is sent to the radio button, not to RIBA: the shortcut has to work from wherever the
  // focus is in the dialog.
  QTest::keyClick(dialog->Control<QRadioButton>("RB_ATT"), Qt::Key_F8);
  // The opener may run after the key press returns, so the test processes events until the call is
  // counted.
  ASSERT_TRUE(QTest::qWaitFor([&opened] { return opened == 1; }, 20000));
  EXPECT_EQ(asked.mode, "P");
  // The period passed on ends at the last accepted date, not at the refused one.
  EXPECT_EQ(asked.to, "31/03/24");
  QTest::keyClick(dialog->Control<QRadioButton>("RB_ATT"), Qt::Key_F4);
  // isNull() is tested first because the window may already be deleted, and the pointer could not
  // then be followed.
  EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isNull() || !dialog->isVisible(); }, 20000));
  SetBankReceiptOpener({});
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the balances window deleted"));
}

}  // namespace
}  // namespace duedates::reports
