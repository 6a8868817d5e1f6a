// The operators and the machines and tools windows driven by keys, offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "data/lockr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "production/maop.h"
#include "production/maut.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;
using zubo::testwait::WaitFor;

// Sets up the tables and the hourly figures that both windows work with, so that the costs
// expected in the tests can be worked out by hand. The helpers drive windows by key and read back
// what was stored through a table object of their own, apart from the window's.
class ResourceWindowsTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"MACCOP", "MACCUT", "REVIS", "LOCK"});
    shell::Glob().operatorName = "IO";
    // The costs expected below follow from this figure: 1.5 standard hours of an operator give 1.5
    // x 30 = 45.
    shell::Glob().settings.oraSt = 30;
    shell::Glob().settings.oraStM = 1.5;
  }
  // False also when nothing has the focus. isAncestorOf stays within one window, so a focus inside
  // a dialog owned by `w` doesn't count as being in `w`.
  static bool FocusIn(const QWidget& w) { return w.isAncestorOf(QApplication::focusWidget()); }
  // Runs `inside` on the first visible widget of type W once a modal loop shows it.
  template <typename W>
  static bool WhenShown(const std::function<void(W&)>& inside) {
    // The poll has to be started before the call that opens the modal loop: that call blocks the
    // test, and the timer fires from within the loop.
    auto* poll = new QTimer;
    auto ran = std::make_shared<bool>(false);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, ran, waited, inside] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        W* w = qobject_cast<W*>(top);
        // W may be a window itself or a widget somewhere inside one.
        if (w == nullptr) w = top->findChild<W*>();
        if (w != nullptr && w->isVisible()) {
          // Stopped before `inside` runs: its waits process events, and a timer still running
          // would call `inside` a second time. deleteLater is used because the timer is still
          // emitting the signal handled here.
          poll->stop();
          poll->deleteLater();
          *ran = true;
          inside(*w);
          return;
        }
      }
      // Past the deadline the modal window is closed, so that the blocked caller comes back and
      // its own expectations fail instead of the test hanging.
      if (waited->hasExpired(zubo::testwait::kDeadlineMs)) {
        poll->stop();
        poll->deleteLater();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      }
    });
    poll->start();
    // Says only that the poll was started, not that the widget was found.
    return true;
  }
  static std::vector<std::string> Machines() {
    plant::MACCUT t({}, true, true);
    std::vector<std::string> out;
    // One line for each record, as kind and description, maintenance date, OREUM and COSTO:
    // "MPRESSA|15/03/21|0.00|90.00". A record without a date shows "  /  /  ".
    for (t.GoTop(); !t.Eof(); t.Skip())
      out.push_back(t.MU() + rt::RTrim(t.DESCRIZ()) + "|" + rt::DTOC(t.DATAMAN()) + "|" +
                    rt::AllTrim(rt::Str(t.OREUM(), 8, 2)) + "|" + rt::AllTrim(rt::Str(t.COSTO(), 8, 2)));
    return out;
  }
};

// A name must be refused only when the whole of it is already there. "AB" is entered after "ABC"
// because a search that accepts a partial match would find "ABC" and take "AB" for a duplicate.
TEST_F(ResourceWindowsTest, AnOperatorNamedLikeTheBeginningOfAnotherIsEnteredByKeys) {
  auto* window = new MAOP;
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(WaitFor([&] { return !window->ButtonEnabled("MODIFICA"); }, "MODIFICA disabled on the empty list"));
  EXPECT_FALSE(window->ButtonEnabled("ELIMINA"));
  // Enters one operator with a new editor and tells whether the editor stayed open, so true means
  // that the operator was refused.
  const auto enter = [&](const char* name, const char* orest) {
    MAOPFORM form(window, window->Table(), 'S');
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == form.findChild<QLineEdit*>("CNOME"); },
                        "the focus on the operator's name"));
    QTest::keyClicks(form.findChild<QLineEdit*>("CNOME"), name);
    auto* orestEdit = form.findChild<QLineEdit*>("COREST");
    orestEdit->setFocus();
    orestEdit->selectAll();
    QTest::keyClicks(orestEdit, orest);
    QTest::keyClick(orestEdit, Qt::Key_Tab);  // leaving proposes the cost
    // 1.5 x 30 = 45, whether the hours were typed with a comma or with a point.
    EXPECT_EQ(form.findChild<QLineEdit*>("CCOSTO")->text().toStdString(), "45,00");
    // Errors are counted before F5, so the wait below ends on a new refusal and not on one left
    // from an earlier entry.
    const size_t errors = sink_.Texts(Event::Error).size();
    QTest::keyClick(form.findChild<QLineEdit*>("CQUALIF"), Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible() || sink_.Texts(Event::Error).size() > errors; },
                        "the operator stored or refused"));
    return form.isVisible();
  };
  EXPECT_FALSE(enter("ABC", "1,5"));
  EXPECT_FALSE(enter("AB", "1.5"));
  EXPECT_TRUE(enter("ABC", "1,5"));  // refused: the editor stays with what was typed
  // The single message belongs to the second "ABC"; "AB" raised none.
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Addetto già inserito !"});
  plant::MACCOP t({}, true, true);
  std::vector<std::string> names;
  for (t.GoTop(); !t.Eof(); t.Skip()) names.push_back(rt::RTrim(t.NOME()) + " " + rt::Str(t.COSTO(), 5, 2));
  EXPECT_EQ(names, (std::vector<std::string>{"AB 45.00", "ABC 45.00"}));
  // In step with the table.
  EXPECT_TRUE(WaitFor([&] { return window->ButtonEnabled("MODIFICA"); }, "MODIFICA enabled"));
  window->CloseWindow();
}

// Three records are stored, two of them named alike but of different kind, and then the
// maintenance of one machine is reset while the list behind the editor stands elsewhere. Only that
// machine's date and cost may change.
TEST_F(ResourceWindowsTest, MaintenanceWaitsForTheStoredMachineAndResetsOnlyIt) {
  auto* window = new MAUT;
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(WaitFor([&] { return !window->ButtonEnabled("MODIFICA"); }, "MODIFICA disabled on the empty list"));
  EXPECT_EQ(window->Kind(), 'M');
  EXPECT_FALSE(window->ButtonEnabled("MODIFICA"));  // an empty kind: nothing to open
  // The names are typed in small letters and expected in capitals when read back.
  for (const char* name : {"pressa", "tornio"}) {
    MAUTFORM form(window, window->Table(), 'S', 'M');
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(WaitFor([&] { return FocusIn(form); }, "the focus in the machine's form"));
    // A machine not stored yet has no record a revision could refer to.
    EXPECT_FALSE(form.findChild<QPushButton*>("MANUTEN")->isEnabled());
    QTest::keyClicks(form.findChild<QLineEdit*>("CDESCRIZ"), name);
    QTest::keyClick(form.findChild<QLineEdit*>("CDESCRIZ"), Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }, "the machine's form closed by F5"));
  }
  window->Tabs()->setCurrentIndex(1);
  ASSERT_TRUE(WaitFor([&] { return window->Kind() == 'U'; }, "the tools' tab"));
  // The two machines just stored must not show under the tools.
  EXPECT_TRUE(window->Table().Eof());
  {
    MAUTFORM form(window, window->Table(), 'S', 'U');
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(WaitFor([&] { return FocusIn(form); }, "the focus in the tool's form"));
    EXPECT_EQ(form.windowTitle().toStdString(), "Dettaglio utensile");
    // A tool with the same name as the first machine: the reset has to tell them apart by kind as
    // well.
    QTest::keyClicks(form.findChild<QLineEdit*>("CDESCRIZ"), "PRESSA");
    QTest::keyClick(form.findChild<QLineEdit*>("CDESCRIZ"), Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }, "the tool's form closed by F5"));
  }
  window->Tabs()->setCurrentIndex(0);
  ASSERT_TRUE(WaitFor([&] { return window->Kind() == 'M'; }, "the machines' tab"));
  window->Table().GoTop();  // the first machine: PRESSA
  MAUTFORM form(window, window->Table(), 'M', 'M');
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(WaitFor([&] { return FocusIn(form); }, "the focus in the machine's form"));
  // With the list on the last machine, an editor that wrote to the list's current record would
  // change TORNIO instead of PRESSA.
  window->Table().GoBottom();  // the list moves while the editor is open
  auto* manuten = form.findChild<QPushButton*>("MANUTEN");
  ASSERT_TRUE(manuten->isEnabled());
  // Arranged before the click, because the click returns only after the maintenance log has
  // closed.
  WhenShown<MACREV>([this](MACREV& log) {
    log.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(log.window()));
    EXPECT_TRUE(WaitFor([&] { return FocusIn(*log.window()); }, "the focus in the maintenance log"));
    auto* date = log.findChild<QLineEdit*>("CDATA");
    date->setFocus();
    // 31 February is a well-formed date that doesn't exist.
    QTest::keyClicks(date, "310221");  // no date: refused naming the field
    QTest::keyClick(date, Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return !sink_.Texts(Event::Error).empty(); }, "the invalid date refused"));
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, "150321");
    auto* text = log.findChild<QLineEdit*>("CREVISIONE");
    text->setFocus();
    QTest::keyClicks(text, "CAMBIO OLIO");
    const QString tip = log.Button("RESET")->toolTip();
    // The key is taken from the first word of the button's tooltip, so the test follows the button
    // if its key changes. "F7" would give 7, and Key_F1 + 7 - 1 is Key_F7.
    QTest::keyClick(text, static_cast<Qt::Key>(Qt::Key_F1 + tip.section(' ', 0, 0).mid(1).toInt() - 1));
  });
  manuten->click();
  EXPECT_TRUE(WaitFor([&] { return form.findChild<QLineEdit*>("CDATAMAN")->text() == "15/03/2021"; },
                      "the maintenance date on the form"));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Il campo \"Data\" non contiene una data valida !"});
  EXPECT_EQ(form.findChild<QLineEdit*>("CDATAMAN")->text().toStdString(), "15/03/2021");
  // TORNIO and the tool PRESSA keep their empty dates.
  EXPECT_EQ(Machines(), (std::vector<std::string>{"MPRESSA|15/03/21|0.00|0.00", "MTORNIO|  /  /  |0.00|0.00",
                                                  "UPRESSA|  /  /  |0.00|0.00"}));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* orest = form.findChild<QLineEdit*>("COREST");
  orest->setFocus();
  orest->selectAll();
  QTest::keyClicks(orest, "2");
  QTest::keyClick(orest, Qt::Key_Tab);
  QTest::keyClick(form.findChild<QLineEdit*>("CTIPO"), Qt::Key_F5);
  // The 90.00 agrees with 2 hours x 30 x 1.5, the two figures from SetUp.
  const std::vector<std::string> stored{"MPRESSA|15/03/21|0.00|90.00", "MTORNIO|  /  /  |0.00|0.00",
                                        "UPRESSA|  /  /  |0.00|0.00"};
  EXPECT_TRUE(WaitFor([&] { return Machines() == stored; }, "the machine's cost stored"));
  EXPECT_EQ(Machines(), stored);
  window->CloseWindow();
}

// A revision's date is typed as every date of the program: eight digits are
// the date stored, never the same day of another year read from the first
// two digits of the year.
TEST_F(ResourceWindowsTest, ARevisionsDateTypedWholeIsTheDateStored) {
  MACREV log(RevisionLog::Machine{"M", "PRESSA"});
  log.show();
  log.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
  auto* date = log.findChild<QLineEdit*>("CDATA");
  auto* text = log.findChild<QLineEdit*>("CREVISIONE");
  text->setFocus();
  // The date is reached by Shift+Tab and not by setFocus, so the digits are typed as they would be
  // by someone at the keyboard.
  QTest::keyClick(text, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(date->hasFocus());
  // 2020 is a leap year like 2028, so reading the year from "20" alone would give 29/02/2020, a
  // valid date that would be stored without complaint.
  QTest::keyClicks(date, "29022028");
  QTest::keyClick(date, Qt::Key_Tab);
  ASSERT_TRUE(text->hasFocus());
  QTest::keyClicks(text, "CAMBIO OLIO");
  log.SALVA();
  plant::REVIS stored({}, true, true);
  stored.GoTop();
  // If no revision was stored, the last message shown goes into the failure text.
  ASSERT_FALSE(stored.Eof()) << ::testing::PrintToString(sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  EXPECT_EQ(stored.DATA(), rt::Date::FromYmd(2028, 2, 29));
}

// A cost the clerk typed stays when the standard hours change afterwards;
// a cost the program proposed follows them.
TEST_F(ResourceWindowsTest, ATypedCostStaysWhenTheHoursChange) {
  auto* window = new MAOP;
  window->show();
  MAOPFORM form(window, window->Table(), 'S');
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* orest = form.findChild<QLineEdit*>("COREST");
  auto* cost = form.findChild<QLineEdit*>("CCOSTO");
  // Leaving with Tab matters: the hours and the cost act on each other only when a field is left.
  const auto type = [](QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
  };
  type(orest, "1");
  EXPECT_EQ(cost->text().toStdString(), "30,00");
  type(orest, "2");
  EXPECT_EQ(cost->text().toStdString(), "60,00");
  type(cost, "25");
  type(orest, "1,5");
  // 1.5 hours would have proposed 45,00; the typed text is left as it was, even without decimals.
  EXPECT_EQ(cost->text().toStdString(), "25");
  window->CloseWindow();
}

}  // namespace
}  // namespace production
