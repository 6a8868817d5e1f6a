#include "ui/list_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <tuple>

#include "platform/gui/gui_test_util.h"
#include "platform/rt/messages.h"
#include "platform/testing/wait_for.h"
#include "ui/help_display.h"
#include "ui/table_print.h"

namespace ui {
namespace list_window_test {

// A list window over the sample table that counts its operations.
class Counting : public ListWindow {
 public:
  explicit Counting(std::unique_ptr<db::DbServer> table)
      : ListWindow("Tabella di prova con una didascalia lunga abbastanza", std::move(table), StandardButtons()) {
    Browser()->AddColumn(gui::DataColumn::Field("CODE", "Codice", 7));
    Browser()->AddColumn(gui::DataColumn::Field("QTY", "Quantità in magazzino", 4));
    entry_ = new QLineEdit(this);
    entry_->setObjectName("CENTRY");
    BelowBrowser()->addWidget(entry_);
    SetHelpTopic("Prova");
  }
  using ListWindow::AboveBrowser;
  void NUOVO() override { ++nuovo; }
  void MODIFICA() override { ++modifica; }
  void ELIMINA() override { ++elimina; }
  void ABBANDONA() override {
    ++abbandona;
    ListWindow::ABBANDONA();
  }
  QLineEdit* entry_;
  int nuovo = 0, modifica = 0, elimina = 0, abbandona = 0;
};

class ListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = gui::guitest::MakeSample(dir_, 0);
    ui::SetHelpDisplay({});
  }
  std::unique_ptr<db::DbServer> Open() {
    auto table = std::make_unique<db::DbServer>();
    EXPECT_TRUE(table->Open(path_, true));
    table->SetOrder("CODE");
    table->GoTop();
    return table;
  }
  testing_support::TempDir dir_;
  std::string path_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
};

TEST_F(ListWindowTest, ButtonsFollowTheTableAndNameTheirKeys) {
  Counting window(Open());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(window.Button("NUOVO")->toolTip(), "F2 - Nuovo Inserimento");
  EXPECT_EQ(window.Button("ABBANDONA")->toolTip(), "F4 - Abbandona");
  // No help page: said, not silently dead.
  EXPECT_FALSE(window.ButtonEnabled("AIUTO"));
  EXPECT_EQ(window.Button("AIUTO")->toolTip(), "non ancora disponibile");
  EXPECT_EQ(window.Button("STAMPA")->toolTip(), "F7 - Stampa tabella");
  EXPECT_FALSE(window.ButtonEnabled("MODIFICA"));  // empty table
  EXPECT_FALSE(window.ButtonEnabled("STAMPA"));
  QTest::keyClick(window.entry_, Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(window.modifica, 0);

  // A record written through the same table object: the buttons follow.
  gui::guitest::AppendSample(*window.Server(), "C000001", "Uno", 1, "A");
  // The buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&window] { return window.ButtonEnabled("MODIFICA"); }, 20000));
  EXPECT_TRUE(window.ButtonEnabled("ELIMINA"));
  // F7 hands the window's caption and browser to the installed table print.
  EXPECT_TRUE(window.ButtonEnabled("STAMPA"));
  std::vector<std::pair<QString, gui::DataBrowser*>> printed;
  ui::SetTablePrinter([&printed](const QString& title, gui::DataBrowser& browser) {
    printed.emplace_back(title, &browser);
  });
  QTest::keyClick(window.entry_, Qt::Key_F7);
  EXPECT_TRUE(zubo::testwait::WaitFor([&printed] { return !printed.empty(); }, "the table print"));
  ui::SetTablePrinter({});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].first, window.windowTitle());
  EXPECT_EQ(printed[0].second, window.Browser());
  for (const auto& [key, count] : {std::pair{Qt::Key_F2, &window.nuovo}, std::pair{Qt::Key_F3, &window.modifica},
                                   std::pair{Qt::Key_F6, &window.elimina}}) {
    QTest::keyClick(window.entry_, key);
    (void)QTest::qWaitFor([count] { return *count == 1; }, 20000);  // the key's operation runs queued
    EXPECT_EQ(*count, 1) << key;
  }
  // A movement past the end (a search that found nothing) leaves no record.
  window.Server()->Seek(db::Value(std::string("Z")));
  EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.ButtonEnabled("ELIMINA"); }, 20000));
}

// A window with a print, buttons of its own, one naming a key another holds
// and one beyond F12: every button gets a key, its tooltip names it, and the
// key runs the button's operation.
class OwnButtons : public ListWindow {
 public:
  explicit OwnButtons(std::unique_ptr<db::DbServer> table) : ListWindow("Prova", std::move(table), Buttons()) {}
  static std::vector<ButtonSpec> Buttons() {
    std::vector<ButtonSpec> b = {{"AIUTO", "Aiuto", "", true}, {"STAMPA", "Stampa"},    {"COPY", "Copia"},
                                 {"ALTRO", "F7 - Altro", "", false, -1},                   {"NUOVO", "Nuovo"},
                                 {"ABBANDONA", "Abbandona"}};
    for (int i = 0; i < 6; ++i) b.push_back({"X" + std::to_string(i), "Voce"});
    return b;
  }
  void STAMPA() override { ran.push_back("STAMPA"); }
  bool RunOwnOperation(const std::string& name) override {
    if (name == "STAMPA" || name == "NUOVO" || name == "ABBANDONA") return false;
    ran.push_back(name);
    return true;
  }
  std::vector<std::string> ran;
};

TEST_F(ListWindowTest, EveryButtonHasAKeyNamedInItsTooltipThatRunsIt) {
  OwnButtons window(Open());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const std::vector<std::tuple<std::string, QString, QKeyCombination>> cases = {
      {"STAMPA", "F7 - Stampa", Qt::Key_F7},
      {"COPY", "F8 - Copia", Qt::Key_F8},
      {"ALTRO", "F9 - Altro", Qt::Key_F9},
      {"X2", "F12 - Voce", Qt::Key_F12},
      {"X3", "Maiusc+F7 - Voce", QKeyCombination(Qt::ShiftModifier, Qt::Key_F7)},
  };
  for (const auto& [name, tip, key] : cases) {
    EXPECT_EQ(window.Button(name)->toolTip(), tip) << name;
    window.ran.clear();
    QTest::keyClick(window.Browser(), key.key(), key.keyboardModifiers());
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.ran.empty(); }, 20000)) << name;
    EXPECT_EQ(window.ran, std::vector<std::string>{name});
  }
}

// A list's tab strip stands above its browser, which holds the focus: the
// pages turn by Ctrl+Tab and Ctrl+PageDown forward, Ctrl+PageUp and
// Ctrl+Shift+Tab back, skipping a disabled page and wrapping around.
TEST_F(ListWindowTest, TheTabsTurnByKeysFromTheList) {
  Counting window(Open());
  auto* tabs = new QTabBar(&window);
  for (const char* page : {"Clienti", "Fornitori", "Vettori", "Tutti"}) tabs->addTab(page);
  tabs->setTabEnabled(2, false);
  window.AboveBrowser()->addWidget(tabs);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Browser()->setFocus();
  const std::vector<std::pair<QKeyCombination, int>> steps = {
      {QKeyCombination(Qt::ControlModifier, Qt::Key_Tab), 1},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), 3},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), 0},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), 3},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab), 1},
  };
  for (const auto& [key, page] : steps) {
    QTest::keyClick(window.Browser(), key.key(), key.keyboardModifiers());
    EXPECT_EQ(tabs->currentIndex(), page);
  }
  EXPECT_TRUE(window.Browser()->hasFocus());
}

TEST_F(ListWindowTest, EscIsAbandonInTheAreaAndModally) {
  QMdiArea area;
  area.resize(900, 500);
  area.show();
  auto* window = new Counting(Open());
  window->ShowInArea(&area);
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  window->entry_->setFocus();
  QTest::keyClick(window->entry_, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&area] { return area.subWindowList().isEmpty(); }, 20000));

  // Modally: Esc and closing the frame both run the window's ABBANDONA.
  for (int how = 0; how < 2; ++how) {
    auto* modal = new Counting(Open());
    int* abandoned = &modal->abbandona;
    int seen = -1;
    QTimer::singleShot(0, [&] {
      QWidget* frame = QApplication::activeModalWidget();
      ASSERT_NE(frame, nullptr);
      // The Esc is the frame's shortcut: live once the frame is active with
      // the focus in it.
      EXPECT_TRUE(zubo::testwait::WaitFor(
          [frame] { return QApplication::activeWindow() == frame && frame->isAncestorOf(QApplication::focusWidget()); },
          "the modal list active with the focus"));
      seen = *abandoned;
      if (how == 0) {
        QTest::keyClick(modal->entry_, Qt::Key_Escape);
      } else {
        frame->close();
      }
    });
    QObject deadline;  // the timer dies with the case, never closing a later case's window
    QTimer::singleShot(zubo::testwait::kDeadlineMs, &deadline, [] {
      if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
    modal->ExecModal(nullptr);
    EXPECT_EQ(seen, 0) << how;
  }
}

TEST_F(ListWindowTest, TheWindowFitsItsCaptionAndHelpShowsWhenThereIsAPage) {
  std::string shown;
  ui::SetHelpDisplay({[](std::string_view topic) { return topic == "Prova"; },
                      [&shown](std::string_view topic) { shown = topic; }});
  Counting window(Open());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_GE(window.width(), window.fontMetrics().horizontalAdvance(window.windowTitle()));
  // A column header is never cut below its caption.
  const int column = window.Browser()->columnWidth(1);
  EXPECT_GE(column, window.Browser()->horizontalHeader()->fontMetrics().horizontalAdvance("Quantità in magazzino"));
  ASSERT_TRUE(window.ButtonEnabled("AIUTO"));
  EXPECT_EQ(window.Button("AIUTO")->toolTip(), "F1 - Aiuto");
  QTest::keyClick(window.entry_, Qt::Key_F1);
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return !shown.empty(); }, "the help page shown by F1"));
  EXPECT_EQ(shown, "Prova");
  ui::SetHelpDisplay({});
}

TEST_F(ListWindowTest, TheListShowsEveryColumnWhenTheScreenHasRoom) {
  Counting window(Open());
  window.Browser()->AddColumn(gui::DataColumn::Field("NAME", "Nome", 20));
  window.Browser()->AddColumn(gui::DataColumn::Field("GRP", "Gruppo", 10));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const gui::DataBrowser* list = window.Browser();
  int columns = 0;
  for (int c = 0; c < list->model()->columnCount(); ++c) columns += list->columnWidth(c);
  EXPECT_GE(list->viewport()->width(), columns);
}

// Modally too, beyond the two thirds of the screen a dialog takes by itself.
TEST_F(ListWindowTest, AModalListShowsEveryColumnWhenTheScreenHasRoom) {
  auto* window = new Counting(Open());
  window->Browser()->AddColumn(gui::DataColumn::Field("NAME", "Nome", 30));
  window->Browser()->AddColumn(gui::DataColumn::Field("GRP", "Gruppo", 20));
  int columns = 0, shown = 0;
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(zubo::testwait::WaitFor(
        [] { return QApplication::activeModalWidget() != nullptr && QApplication::activeModalWidget()->isActiveWindow(); },
        "the modal list shown and active"));
    const gui::DataBrowser* list = window->Browser();
    for (int c = 0; c < list->model()->columnCount(); ++c) columns += list->columnWidth(c);
    shown = list->viewport()->width();
    if (QWidget* frame = QApplication::activeModalWidget()) frame->close();
  });
  QObject deadline;  // the timer dies with the case, never closing a later case's window
  QTimer::singleShot(zubo::testwait::kDeadlineMs, &deadline, [] {
    if (QWidget* left = QApplication::activeModalWidget()) left->close();
  });
  window->ExecModal(nullptr);
  ASSERT_GT(columns, 0);
  ASSERT_LT(columns, 650);  // room on the test's 800-pixel screen
  EXPECT_GE(shown, columns);
}

}  // namespace list_window_test
}  // namespace ui
