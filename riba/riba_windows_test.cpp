// The bank-receipt windows driven as a user does: ticking by keyboard, the
// flow button, the register's tabs and actions, leaving.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <map>
#include <vector>

#include "duedates/core/todo.h"
#include "platform/gui/data_browser.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "riba/riba_dialog.h"
#include "riba/riba_test_support.h"
#include "riba/riflux.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"
#include "ui/refused_keys.h"

namespace riba {
namespace {

using zubo::testwait::WaitFor;

using testsupport::Due;
using Event = rt::RecordingSink::Event;

// The end of the refusal of a flow whose due dates changed since the selection.
constexpr char kShownAgain[] =
    "\rL'elenco mostra ora le scadenze come sono; quelle cambiate sono senza spunta: controllarle, spuntare le "
    "ricevute da presentare e premere di nuovo \"Flusso\".";

class RibaWindowsTest : public testsupport::RibaTest {
 protected:
  void SetUp() override {
    RibaTest::SetUp();
    std::filesystem::create_directory(root_.file("export"));
    env_.sia = "A1B2C";
    env_.exportFolder = root_.file("export/");
    env_.programFolder = root_.file("prog/");
    env_.workingYear = "2024";
    env_.today = rt::Date::FromYmd(2024, 3, 20);
    env_.company = {"Rossi S.r.l.", "IT01234567897"};
    AddSubject("Bianchi Mario");
    todo_ = OpenTodo();
  }

  // The dates have the DD/MM/YY form that the dialog passes to CTOD. total is a fixed 1234.5,
  // unrelated to the due dates a case writes, so the period's total can't be mistaken for the
  // ticked one. storedFlow is left unset, which makes this a new flow.
  duedates::reports::RibaOpening Opening(std::string mode = "P", bool paga = false) {
    duedates::reports::RibaOpening o;
    o.from = "01/03/24";
    o.to = "31/03/24";
    o.paga = paga;
    o.total = 1234.5;
    o.bank = "Banca Due Ag. 1";
    o.abi = "03069";
    o.cab = "01600";
    o.account = "000012345678";
    o.mode = std::move(mode);
    return o;
  }

  // Counts through a table object of its own, so it works beside an open dialog as well as after
  // the dialog has released its table.
  size_t WorkRows() {
    S_RIBA work({}, true, true);
    size_t n = 0;
    for (work.GoTop(); !work.Eof(); work.Skip()) ++n;
    return n;
  }

  FlowEnv env_;
  std::unique_ptr<data::DataTable> todo_;
};

TEST_F(RibaWindowsTest, SelectionTicksByKeyboardAndIssuesTheFlow) {
  // Due dates in state "Z" are offered but open unticked, so the total starts empty and FLUSSO
  // disabled; with a blank RBOK they would open ticked, as in the cases further down.
  AddDue({.data = rt::Date::FromYmd(2024, 3, 5), .importo = 100, .rbok = "Z"});
  AddDue({.data = rt::Date::FromYmd(2024, 3, 6), .importo = 20.5, .rbok = "Z"});
  int stored = 0;
  // QPointer turns null when the dialog deletes itself, which is the sign of closing the wait
  // below looks for. The deletion comes later, through the event loop, hence a wait and not a
  // plain check.
  QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, Opening(), env_, [&] { ++stored; });
  dialog->show();
  EXPECT_EQ(dialog->windowTitle(), "Emissione Ricevute Bancarie");
  EXPECT_EQ(dialog->findChild<QLabel*>("FT_PERIODO")->text(), "dal: 01/03/24     al: 31/03/24");
  EXPECT_EQ(dialog->Field("CTSCAD")->text(), "1.234,50");
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "");
  EXPECT_FALSE(dialog->Button("FLUSSO")->isEnabled());
  dialog->Browser()->setFocus();
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "100,00");
  EXPECT_TRUE(dialog->Button("FLUSSO")->isEnabled());
  QTest::keyClick(dialog->Browser(), Qt::Key_Down);
  // The typed X ticks the second row: 100 + 20.50 = 120.50. Space on the same row then takes the
  // tick off and brings back 100.00, so ticking must leave the cursor where it was.
  QTest::keyClick(dialog->Browser(), Qt::Key_X);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "120,50");
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "100,00");
  QTest::keyClicks(dialog->Field("CDES"), "Marzo");
  QTest::mouseClick(dialog->Button("FLUSSO"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the selection window closed by the flow"));
  EXPECT_EQ(stored, 1);
  EXPECT_TRUE(std::filesystem::exists(root_.file("export/Marzo.cbi")));
  // Records are numbered from 1 in the order of the AddDue calls. The ticked one goes from "Z" to
  // "G"; the unticked one must keep its letter.
  EXPECT_EQ(DueText(1, "RBOK"), "G");
  EXPECT_EQ(DueText(2, "RBOK"), "Z");
  EXPECT_EQ(WorkRows(), 2u);  // the rows stay until the next selection
}

// January's selection keeps its period; the December receipts it leaves
// out, returned unpaid and presentable again, are told with their number
// and the first one's date, and widening the period offers them. Due dates
// no new flow would take (paid, of the other side, already presented) are
// not counted.
TEST_F(RibaWindowsTest, DueDatesBeforeThePeriodAreToldSoThatTheClerkCanWidenIt) {
  // The first two make the note's "2 scadenze" and its date 15/12/2023. The next three, all in
  // November, each fail for one reason: settled ("X" in OK), payable, or already presented ("G"
  // with a flow number). Were one of them counted, both the number and the first date in the note
  // would change. The January one lies inside the period.
  AddDue({.data = rt::Date::FromYmd(2023, 12, 15), .importo = 70, .rbok = "Z", .nflup = "3", .nflue = "4"});
  AddDue({.data = rt::Date::FromYmd(2023, 12, 20), .importo = 30});
  AddDue({.data = rt::Date::FromYmd(2023, 11, 30), .ok = "X"});
  AddDue({.data = rt::Date::FromYmd(2023, 11, 29), .paga = true});
  AddDue({.data = rt::Date::FromYmd(2023, 11, 28), .rbok = "G", .nflup = "5"});
  AddDue({.data = rt::Date::FromYmd(2024, 1, 5), .importo = 10});
  duedates::reports::RibaOpening january = Opening();
  january.from = "01/01/24";
  january.to = "31/01/24";
  {
    QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, january, env_, [] {});
    dialog->show();
    EXPECT_EQ(dialog->findChild<QLabel*>("FT_PERIODO")->text(), "dal: 01/01/24     al: 31/01/24");
    EXPECT_EQ(WorkRows(), 1u);
    const auto* note = dialog->findChild<QLabel*>("FT_PRIMA");
    ASSERT_NE(note, nullptr) << "the receipts before the period are not told";
    EXPECT_EQ(note->text().toStdString(),
              "2 scadenze di questo tipo cadono prima del periodo, dal 15/12/2023: allargare il periodo per vederle.");
    // Deleting the open dialog skips Leave, so its row stays in the work table. The next
    // constructor empties the table first; otherwise the count further down would be 4 instead of
    // 3.
    delete dialog.data();
  }
  // The three November due dates still lie before this start, yet no note is expected, since none
  // of them could enter a new flow. The three rows are the two of December and the one of January.
  january.from = "01/12/23";
  QPointer<RIBA> widened = new RIBA(nullptr, *todo_, january, env_, [] {});
  widened->show();
  EXPECT_EQ(WorkRows(), 3u) << "the December receipts are offered once the period takes them";
  EXPECT_EQ(widened->findChild<QLabel*>("FT_PRIMA"), nullptr);
  delete widened.data();
  EXPECT_EQ(EarlierNote({1, rt::Date::FromYmd(2026, 12, 15)}),
            "1 scadenza di questo tipo, del 15/12/2026, cade prima del periodo: allargare il periodo per vederla.");
}

// The flow's description holds 20 characters, the width of its register
// field: the 21st typed is refused with a word beside the box.
TEST_F(RibaWindowsTest, TheFlowDescriptionSaysItsLimit) {
  QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, Opening(), env_, [] {});
  dialog->show();
  QLineEdit* description = dialog->Field("CDES");
  description->setFocus();
  // This text is exactly 20 characters long: 4 + 1 + 8 + 1 + 6. It must be accepted whole, so that
  // the next key, typed separately, is the one refused.
  QTest::keyClicks(description, "RIBA DICEMBRE CLIENT");
  QTest::keyClicks(description, "I");
  EXPECT_EQ(description->text(), "RIBA DICEMBRE CLIENT");
  EXPECT_TRUE(ui::LastRefusedKeyNotice().contains("Flusso")) << ui::LastRefusedKeyNotice().toStdString();
  EXPECT_TRUE(ui::LastRefusedKeyNotice().contains("al massimo 20 caratteri")) << ui::LastRefusedKeyNotice().toStdString();
  delete dialog;
}

TEST_F(RibaWindowsTest, PayableSideAndStoredFlowShowWhatTheyMayDoAndAbandonEmptiesTheWorkTable) {
  AddDue({.data = rt::Date::FromYmd(2024, 3, 5), .paga = true});
  QPointer<RIBA> payable = new RIBA(nullptr, *todo_, Opening("N", true), env_);
  payable->show();
  EXPECT_EQ(payable->windowTitle(), "Pagamento Ricevute Bancarie");
  EXPECT_TRUE(payable->Button("FLUSSO")->isHidden());
  EXPECT_TRUE(payable->Field("CDES")->isHidden());
  EXPECT_EQ(payable->Browser()->model()->headerData(0, Qt::Horizontal).toString(), "Fornitore");
  EXPECT_EQ(WorkRows(), 1u);
  // Esc goes through ABBANDONA, which empties the work table, so the one row counted before is
  // gone. An issued flow, by contrast, leaves its rows there.
  QTest::keyClick(payable, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return payable.isNull(); }, "the payable window closed by Esc"));
  EXPECT_EQ(WorkRows(), 0u);

  duedates::reports::RibaOpening stored = Opening("P");
  stored.storedFlow = "2400001";
  stored.storedName = "Marzo";
  // This window is never shown; its texts and enabled states are set in the constructor. No due
  // date here carries the number 2400001, yet FLUSSO is enabled, because the constructor disables
  // it only for a new flow with nothing ticked.
  QPointer<RIBA> detail = new RIBA(nullptr, *todo_, stored, env_);
  EXPECT_FALSE(detail->Field("CDES")->isEnabled());
  EXPECT_EQ(detail->Field("CDES")->text(), "Marzo");
  EXPECT_TRUE(detail->Button("FLUSSO")->isEnabled());
  detail->ABBANDONA();
  ASSERT_TRUE(WaitFor([&] { return detail.isNull(); }, "the stored flow's window closed"));
}

TEST_F(RibaWindowsTest, RegisterTabsActionsAndLeaving) {
  // The due date and the register entry are matched by hand on flow 2400001. AddDue writes the
  // agenda alone, so the register's record is appended separately, in a block that ends before the
  // window opens so that reg is gone by then.
  AddDue({.data = rt::Date::FromYmd(2024, 3, 5), .rbok = "G", .nflup = "2400001"});
  {
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX("2400001") && r.TFLUX("P") && r.NOMFLU("Marzo") &&
                                          r.DATAFLU(rt::Date::FromYmd(2024, 3, 6));
                                 }),
              data::WriteResult::kWritten);
  }
  QPointer<RIFLUX> window = new RIFLUX(nullptr, *todo_, Opening(), env_);
  window->show();
  EXPECT_EQ(window->windowTitle(), "Flussi Ricevute Bancarie");
  EXPECT_EQ(window->Button("ELIMINA")->text(), "Richiama flusso");
  EXPECT_TRUE(window->Button("MODIFICA")->isEnabled());
  EXPECT_EQ(window->Browser()->model()->rowCount(), 1);
  // The same button changes its word with the tab: recall on the first, delete on the second,
  // where it and MODIFICA are disabled at this point.
  window->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(window->Button("ELIMINA")->text(), "Elimina flusso");
  EXPECT_FALSE(window->Button("MODIFICA")->isEnabled());
  EXPECT_FALSE(window->Button("ELIMINA")->isEnabled());
  window->Tabs()->setCurrentIndex(0);
  // The recall writes the flow's number into NFLUR of its due date, after which the button is
  // disabled. The third tab then has one row.
  QTest::mouseClick(window->Button("ELIMINA"), Qt::LeftButton);
  EXPECT_EQ(DueText(1, "NFLUR"), "2400001");
  EXPECT_FALSE(window->Button("ELIMINA")->isEnabled());
  window->Tabs()->setCurrentIndex(2);
  EXPECT_EQ(window->Browser()->model()->rowCount(), 1);
  window->ABBANDONA();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, "the register closed"));
  EXPECT_EQ(WorkRows(), 0u);
}

TEST_F(RibaWindowsTest, TheKeysOfATabbedWindowChangeTheRegistersTab) {
  QPointer<RIFLUX> window = new RIFLUX(nullptr, *todo_, Opening(), env_);
  window->show();
  window->activateWindow();
  // focusWidget() is null while no window of the program is active. The keys go to the focused
  // widget as a user's would, and it is asked anew for each later key because changing the tab may
  // move the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window->Tabs()->currentIndex(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window->Tabs()->currentIndex(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);  // before the first: the last
  EXPECT_EQ(window->Tabs()->currentIndex(), 2);
  window->ABBANDONA();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, "the register closed"));
}

// Workstation 2 holds the selection open while workstation 1, from its own
// program folder, presents one of its due dates, settles one, removes one,
// changes the amount of one and adds one. "Flusso" on workstation 2 then
// stores and writes nothing and names each due date that changed; the list
// shows the due dates as they now stand, and "Flusso" again presents only
// what still stands as the clerk ticked it.
TEST_F(RibaWindowsTest, AFlowFromASelectionOvertakenByAnotherWorkstationIsRefusedAndShownAgain) {
  const auto day = [](int d) { return rt::Date::FromYmd(2024, 3, d); };
  for (const char* name : {"Presentata", "Saldata", "Cancellata", "Cambiata", "Non scelta", "Nuova"}) AddSubject(name);
  const uint32_t presented = AddDue({.data = day(5), .soggetto = "Presentata", .importo = 10});
  const uint32_t settled = AddDue({.data = day(6), .soggetto = "Saldata", .importo = 20});
  const uint32_t removed = AddDue({.data = day(7), .soggetto = "Cancellata", .importo = 30});
  const uint32_t changed = AddDue({.data = day(8), .soggetto = "Cambiata", .importo = 40});
  const uint32_t kept = AddDue({.data = day(9), .soggetto = "Bianchi Mario", .importo = 50});
  const uint32_t unticked = AddDue({.data = day(10), .soggetto = "Non scelta", .importo = 60});
  const std::string otherProgram = root_.file("prog1/");
  std::filesystem::create_directory(otherProgram);
  // The other workstation shares the data and year folders but has its own program folder with its
  // own S_RIBA, so its selection doesn't overwrite the rows that the open dialog is showing.
  data::testsupport::MakeTables({folders_.data, otherProgram, folders_.year}, {"S_RIBA"});

  QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, Opening(), env_, [] {});
  dialog->show();
  // All six open ticked: 10 + 20 + 30 + 40 + 50 + 60 = 210. Five steps down reach "Non scelta",
  // and unticking it leaves 150.
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "210,00");
  dialog->Browser()->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(dialog->Browser(), Qt::Key_Down);
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "150,00");
  QTest::keyClicks(dialog->Field("CDES"), "Marzo");

  // The return value names the step that failed: 1 the emptying, 2 the flow, 3 the direct changes;
  // 0 is expected. The inner block lets go of its tables before the agenda is opened again for the
  // edits.
  const auto otherWorkstation = [&](int) {
    data::SetTableFolders({folders_.data, otherProgram, folders_.year});
    if (!EmptyWorkTable()) return 1;
    {
      auto todo = OpenTodo();
      S_RIBA work;
      // A period of one day takes in "Presentata" alone, so this flow presents that receipt and no
      // other. The free FLUSSO is called directly, without a window.
      FillWorkTable(*todo, work, {day(5), day(5), false, "P", ""});
      FlowRequest request;
      request.description = "Altro";
      request.bankText = "Banca Due Ag. 1";
      request.abi = "03069";
      request.cab = "01600";
      request.account = "000012345678";
      if (FLUSSO(*todo, work, request, {false, true, true}, env_).end != FlowEnd::kClosed) return 2;
    }
    duedates::TODO todo;
    const auto at = [&](uint32_t recno, const data::RecordFill& fill) {
      return todo.GoTo(recno) && data::UpdateRecord(todo, fill) == data::WriteResult::kWritten;
    };
    const auto settle = [&](db::DbServer& t) {
      return duedates::SettleCurrent(static_cast<duedates::TODO&>(t), day(6), true);
    };
    if (!at(settled, settle) ||
        !at(removed, [](db::DbServer& t) { return t.Delete(); }) ||
        !at(changed, [](db::DbServer& t) { return t.FieldPut("IMPORTO", db::Value(45.0)); })) {
      return 3;
    }
    AddDue({.data = day(11), .soggetto = "Nuova", .importo = 70});
    return 0;
  };
  ASSERT_EQ(testing_support::RunTogether(1, otherWorkstation), std::vector<int>{0});

  sink_.Clear();
  QTest::mouseClick(dialog->Button("FLUSSO"), Qt::LeftButton);
  ASSERT_FALSE(dialog.isNull());
  // Each line gives the amount as it was selected, so "Cambiata" shows 40,00 and then the present
  // 45,00. "Non scelta" and "Bianchi Mario" haven't changed and "Nuova" was never in the
  // selection, so none of them is named.
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "Il flusso non è stato memorizzato: queste scadenze sono cambiate dopo la selezione:"
                "\rPresentata, fattura n. 12 del 10/01/24, scadenza del 05/03/24 (€ 10,00): è già nel flusso 2400001"
                "\rSaldata, fattura n. 12 del 10/01/24, scadenza del 06/03/24 (€ 20,00): è stata saldata"
                "\rCancellata, fattura n. 12 del 10/01/24, scadenza del 07/03/24 (€ 30,00): è stata cancellata"
                "\rCambiata, fattura n. 12 del 10/01/24, scadenza del 08/03/24 (€ 40,00): l'importo è ora di € 45,00" +
                std::string(kShownAgain)});
  EXPECT_FALSE(std::filesystem::exists(root_.file("export/Marzo.cbi")));
  // The list as the due dates stand: only what was ticked and is unchanged
  // stays ticked.
  const QAbstractItemModel* rows = dialog->Browser()->model();
  std::vector<std::string> shown;
  for (int r = 0; r < rows->rowCount(); ++r) {
    shown.push_back(rows->data(rows->index(r, 0)).toString().trimmed().toStdString() + "|" +
                    rows->data(rows->index(r, 5)).toString().trimmed().toStdString());
  }
  // The presented, settled and removed ones are gone. "Cambiata" could still go but has lost its
  // tick, and "Nuova" comes in unticked although a newly opened dialog would tick its blank RBOK:
  // the clerk has not chosen it yet.
  EXPECT_EQ(shown, (std::vector<std::string>{"Cambiata|", "Bianchi Mario|X", "Non scelta|", "Nuova|"}));
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "50,00");

  QTest::mouseClick(dialog->Button("FLUSSO"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the selection window closed by the flow"));
  // 2400001 belongs to the other workstation and the dialog's flow is 2400002, so the refused
  // attempt used up no number.
  EXPECT_EQ(DueText(presented, "NFLUP"), "2400001");
  EXPECT_EQ(DueText(kept, "NFLUP"), "2400002");
  for (const uint32_t recno : {settled, removed, changed, unticked}) EXPECT_EQ(DueText(recno, "NFLUP"), "") << recno;
  EXPECT_EQ(DueText(settled, "OK"), "X");
  // Each receipt in one file only.
  std::map<std::string, std::string> fileOf;
  // A record is 120 columns plus CR and LF, so the files are walked in steps of 122 bytes. Columns
  // 2-3 hold the type, and columns 11-20 of a "51" record the receipt's number, compared with
  // PROTRI below. emplace reports false for a number met before, in this file or the other.
  for (const char* name : {"Altro.cbi", "Marzo.cbi"}) {
    const std::string file = testing_support::ReadFileBytes(root_.file(std::string("export/") + name));
    for (size_t at = 0; at + 122 <= file.size(); at += 122) {
      if (file.substr(at + 1, 2) != "51") continue;
      EXPECT_TRUE(fileOf.emplace(file.substr(at + 10, 10), name).second) << file.substr(at + 10, 10);
    }
  }
  EXPECT_EQ(fileOf, (std::map<std::string, std::string>{{DueText(presented, "PROTRI"), "Altro.cbi"},
                                                        {DueText(kept, "PROTRI"), "Marzo.cbi"}}));
}

// Two invoices of one customer with an instalment of one day and amount;
// another workstation changes one of them to 207,15 while the clerk has
// both ticked. F8 names the changed receipt by its invoice, the list shows
// every figure with the comma and the changed row unticked, as the
// refusal says; F8 with nothing ticked says why it cannot run; a name
// typed with its extension writes the file with it once.
TEST_F(RibaWindowsTest, ARefusedFlowNamesTheInvoiceAndTheListKeepsItsWords) {
  // Customer, due day, amount and invoice date are the same, so only the invoice number, 5 or 6,
  // can tell the two apart.
  const rt::Date day = rt::Date::FromYmd(2024, 3, 31);
  const uint32_t first = AddDue({.data = day, .importo = 142.33, .ndoc = "5", .datadoc = rt::Date::FromYmd(2024, 1, 31)});
  const uint32_t second =
      AddDue({.data = day, .importo = 142.33, .ndoc = "6", .datadoc = rt::Date::FromYmd(2024, 1, 31)});
  const std::string otherProgram = root_.file("prog1/");
  std::filesystem::create_directory(otherProgram);
  data::testsupport::MakeTables({folders_.data, otherProgram, folders_.year}, {"S_RIBA"});

  QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, Opening(), env_, [] {});
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  const auto cells = [&] {
    const QAbstractItemModel* rows = dialog->Browser()->model();
    std::vector<std::string> shown;
    for (int r = 0; r < rows->rowCount(); ++r) {
      std::string row;
      // Columns 1, 2 and 5 are the invoice, the amount and the tick, in the order the dialog's
      // constructor adds them; a column inserted before them shifts these numbers.
      for (int c : {1, 2, 5}) row += rows->data(rows->index(r, c)).toString().trimmed().toStdString() + "|";
      shown.push_back(row);
    }
    return shown;
  };
  EXPECT_EQ(cells(), (std::vector<std::string>{"5 del 31/01/24|142,33|X|", "6 del 31/01/24|142,33|X|"}));
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "284,66");
  QTest::keyClicks(dialog->Field("CDES"), "Marzo.cbi");

  const auto otherWorkstation = [&](int) {
    duedates::TODO todo;
    return todo.GoTo(second) && data::UpdateRecord(todo, [](db::DbServer& t) {
             return t.FieldPut("IMPORTO", db::Value(207.15));
           }) == data::WriteResult::kWritten
               ? 0
               : 1;
  };
  ASSERT_EQ(testing_support::RunTogether(1, otherWorkstation), std::vector<int>{0});

  sink_.Clear();
  QTest::keyClick(dialog, Qt::Key_F8);
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(Event::Warning).empty(); }, "the refusal"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "Il flusso non è stato memorizzato: queste scadenze sono cambiate dopo la selezione:"
                "\rBianchi Mario, fattura n. 6 del 31/01/24, scadenza del 31/03/24 (€ 142,33): l'importo è ora di "
                "€ 207,15" +
                std::string(kShownAgain)});
  EXPECT_EQ(cells(), (std::vector<std::string>{"5 del 31/01/24|142,33|X|", "6 del 31/01/24|207,15||"}));
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "142,33");

  // Nothing ticked: F8 tells why nothing happens.
  dialog->Browser()->setFocus();
  // The cursor still stands on invoice 5, the one left ticked, so this unticks it. A total of zero
  // shows as empty text and FLUSSO is disabled, the state in which F8 explains itself.
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "");
  sink_.Clear();
  QTest::keyClick(dialog, Qt::Key_F8);
  // The dialog posts this message with a zero timer, so it may not be there yet when keyClick
  // returns.
  ASSERT_TRUE(WaitFor([&] { return !sink_.Texts(Event::Warning).empty(); }, "the word on F8"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Nessuna ricevuta è scelta: il flusso si crea con le ricevute spuntate.\rLe "
                                     "ricevute si scelgono nell'elenco con la barra spaziatrice."});

  // Ticked again as it now stands, the changed receipt goes.
  QTest::keyClick(dialog->Browser(), Qt::Key_Down);
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "207,15");
  QTest::keyClick(dialog, Qt::Key_F8);
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the selection window closed by the flow"));
  EXPECT_TRUE(std::filesystem::exists(root_.file("export/Marzo.cbi")));
  EXPECT_FALSE(std::filesystem::exists(root_.file("export/Marzo.cbi.cbi")));
  // Invoice 5 was unticked by hand and stays out. The flow gets number 2400001, as the refused
  // attempt before it took none.
  EXPECT_EQ(DueText(first, "NFLUP"), "");
  EXPECT_EQ(DueText(second, "NFLUP"), "2400001");
}

}  // namespace
}  // namespace riba
