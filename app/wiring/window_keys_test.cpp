// Every window the menus open, and the detail form its "Nuovo" opens, is
// walked on a fresh data folder: each button of the bar of a list window or a
// detail dialog has its function key, held by the window and named in its
// tooltip, so that a clerk at the keyboard is never stuck before a button
// only the mouse reaches; each drop-down list opens by Alt+Down on an item
// the arrows move from and closes by Esc; a list window opens with the keys
// in its browser, whose rows the arrows move; a message box answered by
// Return or Esc gives the window its keys back where they were. The test
// names every button, list and window that fails.
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>

#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/document_print_wiring.h"
#include "app/wiring/program_wiring.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "documents/form/moviform.h"
#include "documents/lines/giormag.h"
#include "documents/lists/movimenti.h"
#include "documents/lists/movimenti_logic.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/inscad.h"
#include "duedates/core/todo.h"
#include "duedates/agenda.h"
#include "itemhistory/itemmovi.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "accounts/pnotad.h"
#include "itemhistory/label_pickers.h"
#include "items/core/items.h"
#include "plant/commesse.h"
#include "platform/gui/box_reader_test_util.h"
#include "platform/gui/timed_keys_test_util.h"
#include "platform/gui/message_box_test_util.h"
#include "production/commdett_loads.h"
#include "production/commmain.h"
#include "production/core/job_docs.h"
#include "production/core/job_order.h"
#include "pdf/test_support.h"
#include "production/node_detail.h"
#include "records/nprot.h"
#include "registers/contasta.h"
#include "registers/core/register_run.h"
#include "registry/anagrafi.h"
#include "settings/parac.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/function_keys.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/this_test_again.h"
#include "platform/testing/wait_for.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/oper.h"
#include "shell/window/mainwindow.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

namespace {


constexpr char kUnavailable[] = "non ancora disponibile";

// The key a tooltip names ("F7 - Stampa", "Maiusc+F7 - ..."), numbered as
// gui::FunctionKeys; 0 when it names none.
int KeyOf(const QString& tooltip) {
  static const QRegularExpression named("^(Maiusc\\+)?F(\\d{1,2}) - \\S");
  const QRegularExpressionMatch m = named.match(tooltip);
  if (!m.hasMatch()) return 0;
  return m.captured(2).toInt() + (m.capturedLength(1) > 0 ? 12 : 0);
}

// The buttons of the bar of a list window or a detail dialog.
QList<QPushButton*> BarButtons(QWidget* window) {
  QList<QPushButton*> out;
  for (auto* bar : window->findChildren<QGroupBox*>("GB1", Qt::FindDirectChildrenOnly)) {
    out += bar->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
  }
  return out;
}

// A box that shows no value: no choice, nor typed text that is an entry.
bool BlankBox(const QComboBox* combo) {
  return combo->currentIndex() < 0 &&
         (!combo->isEditable() || combo->findText(combo->currentText(), Qt::MatchFixedString) < 0);
}

class Walk {
 public:
  // Checks every bar button of `window` (a list window or a detail dialog),
  // noting each one without its key under `where`.
  // `opened`: a list the menu command has just put into the main window's
  // area, whose keys are checked as it opened.
  void Check(const std::string& where, QWidget* window, bool opened = false) {
    const gui::FunctionKeys* keys = window->findChild<gui::FunctionKeys*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton* button : BarButtons(window)) {
      if (!button->isVisibleTo(window)) continue;
      const QString tip = button->toolTip();
      // A command not built yet says so and stays disabled.
      if (tip == kUnavailable && !button->isEnabled()) continue;
      // A list's filter takes no key on purpose (ui::ListWindow::kNoKey).
      if (button->property(ui::ListWindow::kNoKeyProperty).toBool()) continue;
      const int key = KeyOf(tip);
      const std::string name = where + " [" + window->windowTitle().toStdString() + "] " +
                               button->objectName().toStdString() + " \"" + tip.toStdString() + "\"";
      if (key == 0) {
        faults.insert(name + ": the tooltip names no key");
      } else if (keys == nullptr || !keys->Holds(key)) {
        faults.insert(name + ": the window does not hold the key it names");
      }
    }
    const std::string title = window->windowTitle().toStdString();
    seen.insert(where + " [" + title + "]");
    const QPointer<QWidget> open(window);
    if (auto* list = qobject_cast<ui::ListWindow*>(window)) CheckRows(where + " [" + title + "] ", list, opened);
    if (!open.isNull()) CheckBoxFocus(where + " [" + title + "] ", window);
    if (!open.isNull()) CheckCombos(where + " [" + title + "] ", window);
    if (!open.isNull()) CheckRadios(where + " [" + title + "] ", window);
  }
  // Every group of radio buttons with a choice is one Tab stop, its chosen
  // button: Tab enters on it and the next Tab leaves the group.
  void CheckRadios(const std::string& where, QWidget* window) {
    std::map<QObject*, std::vector<QRadioButton*>> groups;
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
      if (!radio->isVisibleTo(window) || !radio->isEnabled()) continue;
      QButtonGroup* group = radio->group();
      groups[group != nullptr && group->exclusive() ? static_cast<QObject*>(group) : radio->parent()].push_back(radio);
    }
    for (const auto& [owner, radios] : groups) {
      const auto chosen = std::find_if(radios.begin(), radios.end(), [](QRadioButton* r) { return r->isChecked(); });
      if (chosen == radios.end()) continue;
      for (QRadioButton* radio : radios) {
        if (radio != *chosen && (radio->focusPolicy() & Qt::TabFocus)) {
          faults.insert(where + radio->objectName().toStdString() + ": a Tab stop beside the chosen " +
                        (*chosen)->objectName().toStdString());
        }
      }
    }
  }
  // A list window opens with the keys in its browser (unless it put them in
  // a field of its own), and Down and Up move its current row.
  void CheckRows(const std::string& where, ui::ListWindow* list, bool opened) {
    gui::DataBrowser* browser = list->Browser();
    if (!Active(where, list)) return;
    QWidget* focus = QApplication::focusWidget();
    const bool ownField = focus != nullptr && focus != browser && list->window()->isAncestorOf(focus) &&
                          qobject_cast<QPushButton*>(focus) == nullptr;
    if (opened && !ownField && focus != browser) {
      faults.insert(where + Name(list) + " opens without the keys in its browser (focus on " + Name(focus) +
                    ", its own focus " + Name(list->focusWidget()) + ", active " + Name(QApplication::activeWindow()) + ")");
      return;
    }
    if (!browser->isVisible() || browser->model() == nullptr || browser->model()->rowCount() < 2) return;
    browser->setFocus(Qt::TabFocusReason);
    QTest::keyClick(browser, Qt::Key_Home, Qt::ControlModifier);
    const int first = browser->currentIndex().row();
    QTest::keyClick(browser, Qt::Key_Down);
    static_cast<void>(zubo::testwait::WaitForQueuedWork());
    const int down = browser->currentIndex().row();
    QTest::keyClick(browser, Qt::Key_Up);
    static_cast<void>(zubo::testwait::WaitForQueuedWork());
    const int up = browser->currentIndex().row();
    ++rowsMoved;
    if (first != 0 || down != 1 || up != 0) {
      faults.insert(where + "the arrows do not move the rows (Ctrl+Home: " + std::to_string(first) +
                    ", Down: " + std::to_string(down) + ", Up: " + std::to_string(up) + ")");
    }
    // The window's focus is put back where it opened.
    if (focus != nullptr && focus != browser) focus->setFocus(Qt::TabFocusReason);
  }
  // A box shown over the window, as its operations show theirs, answered
  // by Return and by Esc: the window is active again, the focus where it
  // was.
  void CheckBoxFocus(const std::string& where, QWidget* window) {
    if (!Active(where, window)) return;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (focus.isNull() || !window->isAncestorOf(focus)) return;  // told by the other checks
    const QPointer<QWidget> open(window);
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    checkingBox = true;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      // Shared with the answer's polls, which may outlive this call.
      const auto answered = std::make_shared<bool>(false);
      const auto shownBox = std::make_shared<bool>(true);
      auto answer = std::make_shared<std::function<void(QDeadlineTimer)>>();
      *answer = [answered, shownBox, key, answer](QDeadlineTimer deadline) {
        if (!*shownBox) return;
        QMessageBox* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (auto* b = qobject_cast<QMessageBox*>(top); b != nullptr && b->isVisible()) box = b;
        }
        // The clerk's key reaches the box once it is the active window.
        if (box != nullptr && QApplication::activeWindow() != box) {
          box->activateWindow();
          box = nullptr;
        }
        // The clerk reads the box before answering: a key at once would be
        // typed ahead.
        if (box != nullptr && !gui::QtMessageSink::TakesKeysNow()) box = nullptr;
        if (box != nullptr) {
          *answered = true;
          QTest::keyClick(box, key);
        } else if (!deadline.hasExpired()) {
          QTimer::singleShot(10, [answer, deadline] { (*answer)(deadline); });
        }
      };
      QTimer::singleShot(0, [answer] { (*answer)(QDeadlineTimer(zubo::testwait::kDeadlineMs)); });
      {
        const gui::BoxOwner owner(window);
        rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE", "Prova dei tasti");
      }
      *shownBox = false;
      const std::string name = where + (key == Qt::Key_Return ? "a box answered by Return" : "a box answered by Esc");
      if (open.isNull() || !window->isVisible()) {
        faults.insert(name + ": the window closed");
        break;
      }
      if (!*answered) {
        faults.insert(name + ": the box does not come up");
        break;
      }
      if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); }, 20000)) {
        faults.insert(name + ": the window is not active again");
        break;
      }
      if (!QTest::qWaitFor([focus] { return focus.isNull() || QApplication::focusWidget() == focus; }, 20000)) {
        faults.insert(name + ": the focus is not back on " + Name(focus) + " but on " +
                      Name(QApplication::focusWidget()));
        break;
      }
    }
    checkingBox = false;
  }
  // Makes `window` the active one, as a clerk's keys need it.
  bool Active(const std::string& where, QWidget* window) {
    if (QApplication::activeWindow() == window->window()) return true;
    window->window()->activateWindow();
    if (QTest::qWaitForWindowActive(window->window(), 20000)) return true;
    faults.insert(where + "its window does not become active");
    return false;
  }
  static std::string Name(QWidget* w) {
    return w == nullptr ? std::string("nothing") : w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
  }
  // Every drop-down list of `window` shown and enabled: its popup opens by
  // keys on the value its box shows (a blank box on none) and Esc closes it.
  void CheckCombos(const std::string& where, QWidget* window) {
    const QPointer<QWidget> open(window);
    for (QPointer<QComboBox> combo : window->findChildren<QComboBox*>()) {
      if (open.isNull() || combo.isNull()) return;  // the window closed
      if (!combo->isVisible() || !combo->isEnabled() || combo->count() == 0) continue;
      const std::string name = where + combo->objectName().toStdString();
      // The keys go to the active window, as a clerk's do.
      if (QApplication::activeWindow() != combo->window()) {
        combo->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(combo->window(), 2000)) {
          faults.insert(name + ": its window does not become active");
          continue;
        }
      }
      combo->setFocus(Qt::TabFocusReason);
      QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
      const QPointer<QAbstractItemView> view = combo->view();
      if (!QTest::qWaitFor([view] { return view.isNull() || view->isVisible(); }, 20000)) {
        faults.insert(name + ": Alt+Down opens no list");
        continue;
      }
      if (view.isNull()) return;
      if (BlankBox(combo)) {
        // Every blank box alike: no entry, the first Down on the first.
        if (view->currentIndex().isValid()) faults.insert(name + ": a blank box's list opens on an entry");
        QTest::keyClick(view, Qt::Key_Down);
        if (view->currentIndex().row() != 0) faults.insert(name + ": the first Down does not go to the first entry");
      } else if (!view->currentIndex().isValid()) {
        faults.insert(name + ": the list opens on no item, the arrows move nothing");
      }
      QTest::keyClick(view, Qt::Key_Escape);
      if (!QTest::qWaitFor([view] { return view.isNull() || !view->isVisible(); }, 20000)) {
        faults.insert(name + ": Esc leaves the list open");
        continue;
      }
      // What the Esc queued (a window's own Esc closes it from the loop)
      // has run: the window is still open, the focus back on the box.
      static_cast<void>(zubo::testwait::WaitForQueuedWork());
      if (combo.isNull() || !combo->isVisible()) {
        faults.insert(name + ": Esc on its list closes the window");
        return;
      }
      // A desktop's window manager hands the activation back to the box's
      // window when the popup closes; the offscreen platform does not.
      if (QApplication::activeWindow() != combo->window()) combo->window()->activateWindow();
      if (!QTest::qWaitFor([combo] { return combo.isNull() || QApplication::focusWidget() == combo; }, 20000)) {
        QWidget* focus = QApplication::focusWidget();
        faults.insert(name + ": after Esc the focus is not back on the box but on " +
                      (focus == nullptr ? std::string("nothing")
                                        : focus->objectName().toStdString() + " (" + focus->metaObject()->className() +
                                              ")"));
      }
    }
  }
  std::set<std::string> faults;
  std::set<std::string> seen;
  int rowsMoved = 0;         // lists whose rows the arrows were tried on
  bool checkingBox = false;  // a box of the key check is up: the closing poll leaves it
};

// Closes the modal windows a command opened, checking each detail dialog
// first; a list shown modally is left by its Esc.
void CloseModals(Walk& walk, const std::string& where) {
  for (int guard = 0; guard < 20; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* dialog = qobject_cast<ui::DetailDialog*>(modal)) walk.Check(where, dialog);
    for (auto* list : modal->findChildren<ui::ListWindow*>()) walk.Check(where, list);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    // A window that will not close is tried again, up to the guard.
    static_cast<void>(zubo::testwait::WaitFor([modal] { return QApplication::activeModalWidget() != modal; },
                                              "the modal window to close", 2000));
  }
}

// A fresh data folder with its first year, the program's subsystems
// installed and the supervisor logged in.
class WindowKeys : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    LogInWithYears({"2024"});
  }
};

TEST_F(WindowKeys, EveryButtonOfEveryListAndFormHasItsKey) {
  // Two rows in the tables behind the main lists, for their arrows.
  for (const char* code : {"10", "22"}) {
    tables::IVA iva;
    ASSERT_TRUE(iva.Append() && iva.COD_IVA(code) && iva.DESCRIZ(std::string("IVA ") + code) && iva.Commit());
    iva.Unlock();
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.PAGAMENTO(std::string("RIMESSA ") + code) && terms.Commit());
    terms.Unlock();
    items::ITEMS items;
    ASSERT_TRUE(items.Append() && items.CODICE(code) && items.DESCRIZ(std::string("VITE ") + code) && items.Commit());
    items.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME(std::string("ROSSI ") + code) && subjects.T1("X") &&
                subjects.Commit());
    subjects.Unlock();
  }
  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  Walk walk;
  for (const std::string& command : wiring::InstalledCommands()) {
    // A command that runs modally is walked and closed from inside its loop.
    // The poll's last timer fires after this command's turn, even after the
    // test: it finds its state stopped, never the loop's dead variables.
    struct PollState {
      bool running = true;
      bool closing = false;
    };
    const auto state = std::make_shared<PollState>();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&walk, state, command, poll] {
      if (!state->running) return;
      // Not again from inside the waits of a window being checked.
      if (!state->closing && !walk.checkingBox && QApplication::activeModalWidget() != nullptr) {
        state->closing = true;
        CloseModals(walk, command);
        state->closing = false;
      }
      if (state->running) QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(20, *poll);
    // A command comes from the main window's menu: the main window is the
    // active one, whatever window of its own the command before left open.
    if (QApplication::activeWindow() != &main) {
      main.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&main)) << command;
    }
    main.Dispatch(command);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    for (const QPointer<QMdiSubWindow> sub : main.MdiArea()->subWindowList()) {
      if (sub.isNull()) continue;
      const QPointer<ui::ListWindow> list = qobject_cast<ui::ListWindow*>(sub->widget());
      if (list == nullptr) continue;
      walk.Check(command, list, true);
      // The detail form of a new record.
      if (!list.isNull() && list->ButtonEnabled("NUOVO")) {
        list->Button("NUOVO")->click();
        ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      }
    }
    state->running = false;
    CloseModals(walk, command);
    // Forms that open beside the list (a document's form).
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<ui::DetailDialog*>(top);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      walk.Check(command, dialog);
      dialog->reject();
    }
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
      if (auto* list = qobject_cast<ui::ListWindow*>(sub->widget())) {
        list->ABBANDONA();
      } else {
        sub->close();
      }
    }
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return main.MdiArea()->subWindowList().isEmpty(); },
                                        "the windows of " + command + " closed"));
  }
  EXPECT_GT(walk.seen.size(), 30u);
  EXPECT_GE(walk.rowsMoved, 4) << "the arrows were tried on too few lists";
  if (getenv("ZUBO_WALK_VERBOSE") != nullptr) {
    for (const std::string& window : walk.seen) std::cout << window << "\n";
  }
  for (const std::string& fault : walk.faults) ADD_FAILURE() << fault;

  main.SetLoggedIn(false);
  main.close();
}

// A command of the menu bar itself, chosen by its Alt key (Alt+S, the
// agenda), opens a window that takes the keys at once: the focus in its
// list, not left where the menu bar found it.
TEST_F(WindowKeys, ABarCommandByItsAltKeyOpensAWindowThatTakesKeys) {
  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_S, Qt::AltModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return main.findChild<duedates::AGENDA*>() != nullptr; },
                                      "the agenda opened by Alt+S"));
  auto* agenda = main.findChild<duedates::AGENDA*>();
  EXPECT_TRUE(zubo::testwait::WaitFor([agenda] { return QApplication::focusWidget() == agenda->List(); },
                                      "the focus in the agenda's list"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus, agenda->List()) << "the focus is on " << (focus == nullptr ? "nothing" : focus->metaObject()->className());
  main.SetLoggedIn(false);
  main.close();
}

// A storekeeper alone at a workstation where no operator may sell:
// "Corrispettivi" chosen from the menu by its keys, twice, opens no till and
// says each time why and where sellers are made; no reservation is left.
TEST_F(WindowKeys, ATillThatCannotOpenSaysWhyEachTime) {
  std::string error;
  ASSERT_TRUE(shell::SetOperator(shell::Glob().dataFolder, "cassiere", "A", "segreta", std::nullopt, &error)) << error;
  shell::Glob().operatorName = "cassiere";
  shell::Glob().rightsLetter = "A";
  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  const std::string told =
      "La vendita al dettaglio non è stata avviata: nessun operatore può vendere al banco.\rVendono gli operatori con "
      "diritti \"V - Venditore\" o \"M - Manager\": i diritti si danno in Servizi > Operatori (Modifica operatore, "
      "\"Diritti\").";
  for (int time = 1; time <= 2; ++time) {
    sink_.Clear();
    // The menu closed: a desktop's window manager hands the activation back
    // to the main window; the offscreen platform leaves it on the menu.
    if (QApplication::activeWindow() != &main) {
      main.activateWindow();
      QApplication::setActiveWindow(&main);
    }
    QTest::keyClick(&main, Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(zubo::testwait::WaitFor([] { return QApplication::activePopupWidget() != nullptr; },
                                        "Alt+M opens the menu"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_O);
    ASSERT_TRUE(zubo::testwait::WaitFor([this] { return !sink_.Texts(rt::RecordingSink::Event::Warning).empty(); },
                                        "the till's refusal said"));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{told}) << "time " << time;
    EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty()) << "time " << time;
  }
  auto reservations = data::OpenTable("S_VCORR", {}, true, true);
  ASSERT_TRUE(reservations && reservations->IsOpen());
  EXPECT_EQ(reservations->CountLive(), 0u);
  main.SetLoggedIn(false);
  main.close();
}

// The named buttons of a window built on neither base: each names a key in
// its tooltip, and that key, pressed in the window, clicks it.
void CheckKeyedButtons(const std::string& where, QWidget* window, const std::vector<const char*>& names) {
  for (const char* name : names) {
    auto* button = window->findChild<QPushButton*>(name);
    if (button == nullptr) {
      ADD_FAILURE() << where << " " << name << ": no such button";
      continue;
    }
    const int key = KeyOf(button->toolTip());
    if (key == 0) {
      ADD_FAILURE() << where << " " << name << " \"" << button->toolTip().toStdString() << "\": names no key";
      continue;
    }
    // A window its button closed is shown again for the next one.
    if (!window->isVisible()) {
      window->show();
      window->activateWindow();
    }
    // Its keys are live once it is the active window and holds the focus; a
    // dialog just shown may still await its activation.
    if (!zubo::testwait::WaitFor(
            [window] {
              QWidget* focus = QApplication::focusWidget();
              return QApplication::activeWindow() == window && focus != nullptr &&
                     (focus == window || window->isAncestorOf(focus));
            },
            where + " " + name + ": the window active with the focus")) {
      ADD_FAILURE() << where << " " << name << ": the window never holds the keys";
      continue;
    }
    int clicks = 0;
    const QMetaObject::Connection counted = QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    const QKeySequence keys = gui::FunctionKeys::Sequence(key);
    QTest::keyClick(window, static_cast<Qt::Key>(keys[0].key()), keys[0].keyboardModifiers());
    EXPECT_TRUE(zubo::testwait::WaitFor([&clicks] { return clicks > 0; }, where + " " + name + ": its key's click"));
    QObject::disconnect(counted);
    EXPECT_EQ(clicks, 1) << where << " " << name << ": its key does not click it";
  }
}

// The windows of production and item history built on a plain dialog, and
// the extra buttons of the item history, key their buttons as the bases do.
TEST_F(WindowKeys, DialogsBuiltOutsideTheBasesKeyTheirButtons) {
  const auto shown = [](QWidget& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
  };
  {
    plant::COMMESSE jobs;
    production::GESTCOMM state(nullptr, jobs);
    ASSERT_TRUE(shown(state));
    CheckKeyedButtons("GESTCOMM", &state, {"CONFERMA", "ABBANDONA"});
  }
  {
    // "Compila ordini" of a job order's loads, off the bar.
    plant::COMMESSE jobs;
    production::JobHeader header;
    header.inizio = rt::Date::FromYmd(std::stoi(shell::Glob().workingYear), 6, 1);
    header.descriz = "LOTTO TELAI";
    header.nome = production::kInternalCustomer;
    uint32_t recno = 0;
    std::string nprot;
    ASSERT_EQ(production::SaveJobHeader(jobs, recno, nprot, header, shell::Glob().workingYear),
              production::JobSave::kWritten);
    production::COMMDETT job(nullptr, jobs, recno);
    ASSERT_TRUE(shown(job));
    job.Tabs()->setCurrentWidget(job.Loads());
    job.Loads()->SubTabs()->setCurrentWidget(job.Loads()->Page(production::kOrders));
    ASSERT_TRUE(job.Loads()->CompileButton()->isEnabled());
    CheckKeyedButtons("COMMDETT", &job, {"COMPILAO"});
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &job && top->isVisible() && job.isAncestorOf(top)) top->close();
    }
  }
  {
    itemhistory::SELAB65 labels(nullptr);
    ASSERT_TRUE(shown(labels));
    CheckKeyedButtons("SELAB65", &labels, {"ANNULLA"});
    // A label is chosen as a picker's entry: Return on it, or a double click.
    itemhistory::SELAB32 byReturn(nullptr);
    ASSERT_TRUE(shown(byReturn));
    byReturn.Label(7)->setFocus();
    QTest::keyClick(byReturn.Label(7), Qt::Key_Return);
    EXPECT_EQ(byReturn.Selected(), 7);
    EXPECT_EQ(byReturn.result(), QDialog::Accepted);
    itemhistory::SELAB32 byClicks(nullptr);
    ASSERT_TRUE(shown(byClicks));
    QTest::mouseDClick(byClicks.Label(3), Qt::LeftButton);
    EXPECT_EQ(byClicks.Selected(), 3);
    EXPECT_EQ(byClicks.result(), QDialog::Accepted);
  }
  {
    items::ITEMS table;
    ASSERT_TRUE(table.Append());
    table.CODICE("1");
    table.DESCRIZ("VITE");
    ASSERT_TRUE(table.Commit());
    table.Unlock();
    itemhistory::ITEMMOVI history(nullptr, table, table.RecNo(), "1", itemhistory::ItemHistoryEnv::FromRun());
    ASSERT_TRUE(shown(history));
    CheckKeyedButtons("ITEMMOVI", &history, {"ANNOMENO", "ANNOPIU"});
  }
  {
    std::unique_ptr<data::DataTable> nodes = data::OpenTable("DIST");
    ASSERT_TRUE(nodes && nodes->IsOpen());
    ASSERT_TRUE(nodes->Append());
    ASSERT_TRUE(nodes->Commit());
    // Each closing button in a run of its own (the dialog ends with it);
    // the attachments' button opens a window of its own and is not pressed.
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"OPALLE", "SALVA"}, std::vector<const char*>{"ABBANDONA"}}) {
      // Polled from the dialog's loop until it is shown (its building may
      // run the loop before); the poll's state outlives this run.
      struct DetailPoll {
        bool running = true;
        bool seen = false;
      };
      const auto state = std::make_shared<DetailPoll>();
      const QDeadlineTimer deadline(zubo::testwait::kDeadlineMs);
      auto poll = std::make_shared<std::function<void()>>();
      *poll = [state, poll, names, deadline] {
        if (!state->running) return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
          if (!deadline.hasExpired()) QTimer::singleShot(10, *poll);
          return;
        }
        state->seen = true;
        EXPECT_NE(KeyOf(dialog->findChild<QPushButton*>("ALALLE")->toolTip()), 0);
        CheckKeyedButtons("DETTI", dialog, names);
        if (dialog->isVisible()) dialog->reject();
      };
      QTimer::singleShot(0, *poll);
      production::RunNodeDetail(nullptr, *nodes, "1", false);
      state->running = false;
      EXPECT_TRUE(state->seen) << "the node's detail dialog never shown";
    }
  }
}


// The keys a clerk types go to the widget holding the keyboard: an open
// list first, else the focused widget.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::activePopupWidget();
  if (target != nullptr && target->focusWidget() != nullptr) target = target->focusWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "no widget holds the keys";
  QTest::keyClick(target, key, modifiers);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
}

std::string FocusName() {
  QWidget* w = QApplication::focusWidget();
  return w == nullptr ? std::string("nothing") : w->objectName().toStdString();
}

// Presses `key` until the field `name` has the focus, at most `times`.
::testing::AssertionResult KeysReach(const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers, int times) {
  std::string path = FocusName();
  for (int i = 0; i < times && FocusName() != name; ++i) {
    Press(key, modifiers);
    path += " -> " + FocusName();
  }
  if (FocusName() == name) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " not reached: " << path;
}

// The sales list opened from the menu, in the main window's area.
documents::lists::MOVIMENTI* OpenSales(shell::MAINWINDOW& main) {
  main.Dispatch("_VENDITE");
  if (!zubo::testwait::WaitForQueuedWork()) return nullptr;
  for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
    if (auto* list = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) return list;
  }
  return nullptr;
}

// The document form that holds the keys.
documents::form::MOVIFORM* ActiveForm() {
  QWidget* focus = QApplication::focusWidget();
  return focus == nullptr ? nullptr : qobject_cast<documents::form::MOVIFORM*>(focus->window());
}

// Alt+Down opens the focused combo's list on an item, and the list stays
// open on it once the program has run what the opening queued.
void OpenComboList(const std::string& where) {
  auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
  ASSERT_NE(combo, nullptr) << where << ": the focus is on " << FocusName();
  Press(Qt::Key_Down, Qt::AltModifier);
  const QPointer<QAbstractItemView> view = combo->view();
  ASSERT_TRUE(zubo::testwait::WaitFor([view] { return !view.isNull() && view->isVisible(); }, where + ": its list open"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_TRUE(view->isVisible()) << where << ": the list closes by itself";
  EXPECT_EQ(view->currentIndex().isValid(), !BlankBox(combo)) << where << ": the list opens on "
                                                               << view->currentIndex().row();
  EXPECT_EQ(QApplication::activePopupWidget(), view->window()) << where << ": the keys are not in the list";
}

class DocumentKeys : public WindowKeys {
 protected:
  void SetUp() override {
    WindowKeys::SetUp();
    for (const char* code : {"10", "22"}) {
      tables::PAGAMEN terms;
      ASSERT_TRUE(terms.Append() && terms.COD_PAG(code) && terms.PAGAMENTO(std::string("RIMESSA ") + code) &&
                  terms.Commit());
      terms.Unlock();
      registry::ANAGRAFI subjects;
      ASSERT_TRUE(subjects.Append() && subjects.NOME(std::string("ROSSI ") + code) && subjects.T1("X") &&
                  subjects.CODPAG(code) && subjects.Commit());
      subjects.Unlock();
    }
    main_.UpdateMenu();
    main_.show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  }
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<ui::DetailDialog*>(top) != nullptr && top->isVisible()) static_cast<QDialog*>(top)->done(0);
    }
    // The forms hidden here go now, while the lists they work on stand, as
    // a form the clerk closes goes before its list can.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.SetLoggedIn(false);
    main_.close();
    WindowKeys::TearDown();
  }
  shell::MAINWINDOW main_{false};

  // The payment term "RB2": two Ri.Ba. at 30 and 60 days.
  static void AddRibaTerms() {
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.CORR(tables::kInvoiceTerm) && terms.COD_PAG(rt::PadL("RB2", 4)) &&
                terms.PAGAMENTO("RIBA 30 60") && terms.RIBA(true) && terms.S(1, "30") && terms.S(2, "60") &&
                terms.Commit());
    terms.Unlock();
  }
  // A stored document of ROSSI 10 of 01/03/24 on "RB2"; its record number.
  static uint32_t RibaDocument(const char* protocol, const char* causale, const char* number, double taxable,
                               double vat) {
    documents::MOVIDOC headers;
    EXPECT_TRUE(headers.Append());
    headers.NUMPROT(documents::ProtocolKey(protocol));
    headers.CAUSALE(causale);
    headers.NOME("ROSSI 10");
    headers.STATO("R");
    headers.NUMDOC(rt::PadL(number, documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::FromYmd(2024, 3, 1));
    headers.DATADOC(rt::Date::FromYmd(2024, 3, 1));
    headers.IMPORTO(taxable);
    headers.IVA(vat);
    headers.COD_PAG("RB2");
    EXPECT_TRUE(headers.Commit());
    headers.Unlock();
    return headers.RecNo();
  }
  // The two due dates of such an invoice.
  static void DueDatesOf(const char* protocol, const char* number, double taxable, double vat) {
    duedates::InscadArgs dues;
    dues.subject = "ROSSI 10";
    dues.paymentCode = "RB2";
    dues.protocol = documents::ProtocolKey(protocol);
    dues.number = number;
    dues.date = rt::Date::FromYmd(2024, 3, 1);
    dues.taxable = taxable;
    dues.vat = vat;
    dues.causale = "PVF";
    ASSERT_EQ(duedates::INSCAD(dues, dues.date).size(), 2u);
  }
  // The document `recno` on the list's page `tab` opened by F3, the keys in
  // its number box; F10, `choice` taken by Space, `fill` on the dialog, the
  // payment date typed in `dateBox` and F5, every box answered by Return:
  // what the boxes said. The form ends with the payment.
  QStringList PaidByKeys(documents::lists::MOVIMENTI* list, documents::lists::Tab tab, uint32_t recno,
                         const char* choice, const char* dateBox, const std::function<void(QDialog*)>& fill = {}) {
    list->Tabs()->setCurrentIndex(static_cast<int>(tab));
    EXPECT_TRUE(list->Table().GoTo(recno));
    // The offscreen platform gives the activation back to no window when a
    // form closes; a desktop's window manager gives it to the main window.
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    list->Browser()->setFocus();
    EXPECT_TRUE(zubo::testwait::WaitFor([list] { return list->isAncestorOf(QApplication::focusWidget()); },
                                        "the list holds the keys"));
    Press(Qt::Key_F3);
    if (!zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F3 opens the document")) return {};
    const QPointer<documents::form::MOVIFORM> form = ActiveForm();
    EXPECT_EQ(form->Logic().HeaderRecNo(), recno);
    if (FocusName() != "CNUMDOC") form->findChild<QLineEdit*>("CNUMDOC")->setFocus();
    EXPECT_TRUE(zubo::testwait::WaitFor([] { return FocusName() == "CNUMDOC"; }, "the keys in the number box"));
    QStringList said;
    std::optional<gui::guitest::ReturnClerk> clerk(std::in_place, said);
    auto managed = tables::testsupport::WhenModal<QDialog>([&](QDialog* dialog) {
      auto* pay = dialog->findChild<QRadioButton*>(choice);
      ASSERT_NE(pay, nullptr) << dialog->metaObject()->className();
      pay->setFocus();
      QTest::keyClick(pay, Qt::Key_Space);
      if (fill) fill(dialog);
      auto* date = dialog->findChild<QLineEdit*>(dateBox);
      ASSERT_NE(date, nullptr);
      date->setFocus();
      date->selectAll();
      QTest::keyClicks(date, "15/03/24");
      QTest::keyClick(date, Qt::Key_F5);
    });
    Press(Qt::Key_F10);
    EXPECT_TRUE(tables::testsupport::WaitActedAndClosed(managed));
    EXPECT_TRUE(zubo::testwait::WaitFor([form] { return form.isNull() || !form->isVisible(); },
                                        "the payment ends the form"));
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    clerk.reset();
    return said;
  }
  // The payments window opened on the payment `recno` of `side`, `typed`
  // over its amount and saved by F5; the amount it showed.
  static std::string TypedInThePaymentsWindow(documents::MOVIDOC& table, uint32_t recno, const char* side,
                                              const char* typed) {
    EXPECT_TRUE(table.GoTo(recno));
    documents::lists::FormArgs args;
    args.side = side;
    args.payment = true;
    args.recno = recno;
    std::string shown;
    auto window = tables::testsupport::WhenModal<QDialog>([&shown, typed](QDialog* dialog) {
      auto* paid = dialog->findChild<QLineEdit*>("CPAGA");
      ASSERT_NE(paid, nullptr);
      shown = paid->text().toStdString();
      paid->setFocus();
      paid->selectAll();
      QTest::keyClicks(paid, typed);
      QTest::keyClick(paid, Qt::Key_F5);
    });
    wiring::OpenPayments(table, args);
    EXPECT_TRUE(tables::testsupport::WaitActedAndClosed(window));
    return shown;
  }
  // The due date `recno` presented to the bank in `flow` as `receipt`.
  static void Present(uint32_t recno, const char* flow, const char* receipt) {
    duedates::TODO todo;
    ASSERT_TRUE(todo.GoTo(recno) && todo.RLock() && todo.NFLUP(flow) && todo.RBOK("G") && todo.PROTRI(receipt) &&
                todo.Commit());
    todo.Unlock();
  }
};

// A new invoice walked by keys: each combo opens by Alt+Down on an item that
// Return takes, its own list is no exit from the field, and Shift+Tab goes
// back over the payment to the customer.
TEST_F(DocumentKeys, AnInvoicesCombosTakeTheKeysBothWays) {
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  Press(Qt::Key_F2);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F2 opens the invoice form"));
  documents::form::MOVIFORM* form = ActiveForm();
  auto* name = form->findChild<QComboBox*>("CCBNOME");
  auto* payment = form->findChild<QComboBox*>("CCBPAGAMENTO");

  ASSERT_TRUE(KeysReach("CCBNOME", Qt::Key_Tab, Qt::NoModifier, 6));
  OpenComboList("the customer");
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  EXPECT_EQ(name->currentText().toStdString(), "ROSSI 10") << "Return takes no customer";
  EXPECT_EQ(FocusName(), "CCBNOME") << "taking a customer leaves the box";
  // The customer's payment term is known, its discount not: leaving the
  // box asks for the discount.
  Press(Qt::Key_Tab);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return FocusName() == "CSCONTO"; }, "the discount asked for"));
  EXPECT_EQ(payment->currentText().toStdString(), "RIMESSA 10");
  ASSERT_TRUE(KeysReach("CCBPAGAMENTO", Qt::Key_Backtab, Qt::ShiftModifier, 2)) << "Shift+Tab from the discount";
  OpenComboList("the payment");
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  EXPECT_EQ(payment->currentText().toStdString(), "RIMESSA 22") << "Down and Return take no other payment";
  EXPECT_EQ(FocusName(), "CCBPAGAMENTO") << "taking a payment leaves the box";
  // Leaving the payment forward asks for the discount; Shift+Tab from
  // there goes back over the payment to the customer.
  EXPECT_TRUE(KeysReach("CSCONTO", Qt::Key_Tab, Qt::NoModifier, 1)) << "Tab from the payment";
  EXPECT_TRUE(KeysReach("CCBNOME", Qt::Key_Backtab, Qt::ShiftModifier, 3)) << "Shift+Tab from the discount";
  EXPECT_EQ(payment->currentText().toStdString(), "RIMESSA 22");
}

// The sales list opens with the keys in its name search box: the arrows and
// page keys move its rows from there, as from the list; Esc on a document
// the list opened gives the keys back to the list.
TEST_F(DocumentKeys, TheSalesListMovesByKeysFromItsSearchBoxAndAfterAForm) {
  for (int n = 1; n <= 3; ++n) {
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.Append());
    headers.CAUSALE("BVF");
    headers.NOME("ROSSI 10");
    headers.NUMDOC(rt::PadL(std::to_string(n), documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::FromYmd(2024, 1, n));
    headers.DATADOC(rt::Date::FromYmd(2024, 1, n));
    headers.NUMPROT(documents::ProtocolKey(std::to_string(n)));
    ASSERT_TRUE(headers.Commit());
    headers.Unlock();
  }
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  gui::DataBrowser* rows = list->Browser();
  ASSERT_TRUE(zubo::testwait::WaitFor([rows] { return rows->model() != nullptr && rows->model()->rowCount() == 3; },
                                      "the three invoices listed"));
  ASSERT_EQ(FocusName(), "CNOME");
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int row;
  };
  const Step steps[] = {{Qt::Key_Up, Qt::NoModifier, 1},         {Qt::Key_Up, Qt::NoModifier, 0},
                        {Qt::Key_Down, Qt::NoModifier, 1},       {Qt::Key_End, Qt::ControlModifier, 2},
                        {Qt::Key_Home, Qt::ControlModifier, 0},  {Qt::Key_PageDown, Qt::NoModifier, 2},
                        {Qt::Key_PageUp, Qt::NoModifier, 0}};
  for (const Step& step : steps) {
    Press(step.key, step.modifiers);
    EXPECT_EQ(rows->currentIndex().row(), step.row) << QKeySequence(step.key | step.modifiers).toString().toStdString();
    EXPECT_EQ(FocusName(), "CNOME") << "the search box keeps the keys";
  }
  EXPECT_EQ(rt::AllTrim(list->Table().NUMDOC()), "1") << "the table stands on the row shown";

  // A stored invoice by F3, a new one by F2, each left by Esc.
  for (const Qt::Key opening : {Qt::Key_F3, Qt::Key_F2}) {
    const std::string what = opening == Qt::Key_F3 ? "the stored invoice" : "the new invoice";
    const int before = rows->currentIndex().row();
    Press(opening);
    ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, what + " opened"));
    const QPointer<documents::form::MOVIFORM> form = ActiveForm();
    Press(Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([form] { return form.isNull(); }, "Esc closes " + what));
    ASSERT_TRUE(zubo::testwait::WaitFor(
        [list] { return QApplication::focusWidget() != nullptr && list->isAncestorOf(QApplication::focusWidget()); },
        "the list holds the keys again after " + what + " (focus on " + FocusName() + ")"));
    Press(Qt::Key_Down);
    EXPECT_EQ(rows->currentIndex().row(), std::min(before + 1, 2)) << "Down after " << what << " closed";
    Press(Qt::Key_Up);
  }
}

// A stored invoice open in its form when the sales list closes, by the
// list's abandon or by the program's end: the form goes first, letting go of
// the invoice through the list's table while it still stands, and nothing is
// used after the list let its table go. Each road runs in a program of its
// own, where a table used after its deletion crashes.
TEST_F(DocumentKeys, AFormOpenOverItsClosingListGoesFirstLettingGoOfItsDocument) {
  constexpr const char* kRoadVariable = "ZUBO_LIST_CLOSED_UNDER_FORM";
  const std::vector<std::pair<std::string, std::function<void(documents::lists::MOVIMENTI&)>>> roads = {
      {"the list's abandon", [](documents::lists::MOVIMENTI& list) { list.ABBANDONA(); }},
      {"the program's end",
       [this](documents::lists::MOVIMENTI&) {
         main_.SetLoggedIn(false);
         main_.close();
       }},
  };
  const char* walked = std::getenv(kRoadVariable);
  if (walked == nullptr) {
    for (const auto& road : roads) {
      EXPECT_TRUE(testing_support::RunThisTestAgain(road.first, {{kRoadVariable, QString::fromStdString(road.first)}},
                                                    120000));
    }
    return;
  }
  uint32_t invoice = 0;
  {
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.Append());
    headers.CAUSALE("BVF");
    headers.NOME("ROSSI 10");
    headers.NUMDOC(rt::PadL("1", documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::FromYmd(2024, 1, 1));
    headers.DATADOC(rt::Date::FromYmd(2024, 1, 1));
    headers.NUMPROT(documents::ProtocolKey("1"));
    ASSERT_TRUE(headers.Commit());
    invoice = headers.RecNo();
    headers.Unlock();
  }
  for (const auto& [road, close] : roads) {
    if (road != walked) continue;
    const QPointer<documents::lists::MOVIMENTI> list = OpenSales(main_);
    ASSERT_FALSE(list.isNull());
    ASSERT_TRUE(zubo::testwait::WaitFor([list] { return list->Browser()->model()->rowCount() == 1; },
                                        "the invoice listed"));
    Press(Qt::Key_F3);
    ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F3 opens the invoice"));
    const QPointer<documents::form::MOVIFORM> form = ActiveForm();
    documents::MOVIDOC other;
    EXPECT_FALSE(other.RLock(invoice)) << "the form holds the invoice";
    close(*list);
    EXPECT_TRUE(zubo::testwait::WaitFor([form, list] { return form.isNull() && list.isNull(); },
                                        road + ": the list and its form go"));
    EXPECT_TRUE(other.RLock(invoice)) << road << ": the invoice is still held";
    other.Unlock();
  }
}

// Order n. 55 stored as a quote, turned into a DDT by F3, F10, "D.D.T." and
// F5, then left by Esc and the abandon confirmed: the DDT is gone, and the
// sales list stands on the order it was opened from, never on the deleted
// DDT. F3 then opens the order with its row, and F10 its own management.
TEST_F(DocumentKeys, AfterAnAbandonedConversionTheListOpensNoDeletedDocument) {
  {
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE("1") && item.DESCRIZ("VITE") && item.TIPO("I") && item.Commit());
    item.Unlock();
  }
  const std::string protocol = documents::ProtocolKey("100");
  uint32_t order = 0;
  {
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.Append());
    headers.NUMPROT(protocol);
    headers.CAUSALE("BVO");
    headers.NOME("ROSSI 10");
    headers.STATO("G");
    headers.NUMDOC(rt::PadL("55", documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::FromYmd(2024, 3, 1));
    headers.DATADOC(rt::Date::FromYmd(2024, 3, 1));
    ASSERT_TRUE(headers.Commit());
    order = headers.RecNo();
    headers.Unlock();
    documents::GIORMAG lines;
    ASSERT_TRUE(lines.Append());
    ASSERT_TRUE(lines.PutText(*documents::GIORMAG::ChainField("BVO"), protocol));
    lines.CODICE("1");
    lines.DESCRIZ("VITE");
    lines.QTA(4);
    lines.LISTUFF(2.5);
    lines.TIPO("I");
    lines.PutText("M", "O");
    lines.PutText("NEXTRIG", documents::RowKey(protocol, 1));
    ASSERT_TRUE(lines.Commit());
    lines.Unlock();
  }
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 4 && list->CurrentTab() != documents::lists::Tab::kOrders; ++i) {
    Press(Qt::Key_PageUp, Qt::ControlModifier);
  }
  ASSERT_EQ(list->CurrentTab(), documents::lists::Tab::kOrders);
  ASSERT_EQ(list->Table().RecNo(), order);

  // The conversion: F3 opens the quote, F10 its management, where the
  // clerk chooses "D.D.T." and confirms by F5.
  Press(Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F3 opens the order"));
  const QPointer<documents::form::MOVIFORM> form = ActiveForm();
  auto managed = tables::testsupport::WhenModal<QDialog>([](QDialog* dialog) {
    EXPECT_STREQ(dialog->metaObject()->className(), "documents::lists::GESTORDINI");
    auto* ddt = dialog->findChild<QRadioButton*>("RB_EVADDT");
    ASSERT_NE(ddt, nullptr);
    ddt->setFocus();
    QTest::keyClick(ddt, Qt::Key_Space);
    QTest::keyClick(ddt, Qt::Key_F5);
  });
  Press(Qt::Key_F10);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(managed));
  ASSERT_TRUE(zubo::testwait::WaitFor([form] { return !form.isNull() && form->windowTitle().contains("Trasporto"); },
                                      "the order turned into a DDT"));
  // The offscreen platform hands the activation back to no window when the
  // dialog closes; a desktop's window manager gives it to the form.
  form->activateWindow();
  ASSERT_TRUE(zubo::testwait::WaitFor([form] { return ActiveForm() == form; }, "the DDT holds the keys"));
  sink_.AnswerNext(true);
  Press(Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitFor([form] { return form.isNull() || !form->isVisible(); }, "Esc leaves the DDT"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_NE(sink_.Texts(rt::RecordingSink::Event::Question).back().find("Confermi l'abbandono della evasione ordine"),
            std::string::npos);
  {
    documents::MOVIDOC disk;
    int ddts = 0;
    for (disk.GoTop(); !disk.Eof(); disk.Skip(1)) ddts += disk.CAUSALE() == "BVD" ? 1 : 0;
    EXPECT_EQ(ddts, 0) << "the abandoned DDT is gone";
  }
  EXPECT_EQ(list->Table().RecNo(), order) << "the list stands on the order it opened";
  EXPECT_FALSE(list->Table().Deleted());

  // F3 opens the order again, number and row, and F10 is its management.
  ASSERT_TRUE(zubo::testwait::WaitFor(
      [list] { return QApplication::focusWidget() != nullptr && list->isAncestorOf(QApplication::focusWidget()); },
      "the list holds the keys again"));
  Press(Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F3 opens a document"));
  const QPointer<documents::form::MOVIFORM> again = ActiveForm();
  EXPECT_EQ(again->findChild<QLineEdit*>("CNUMDOC")->text().trimmed(), "55");
  auto* rows = again->findChild<QAbstractItemView*>("MOVIDETAIL");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->model()->rowCount(), 1);
  std::string management;
  auto shown = tables::testsupport::WhenModal<QDialog>([&management](QDialog* dialog) {
    management = dialog->metaObject()->className();
    dialog->reject();
  });
  Press(Qt::Key_F10);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(shown));
  EXPECT_EQ(management, "documents::lists::GESTORDINI");
  again->activateWindow();
  ASSERT_TRUE(zubo::testwait::WaitFor([again] { return ActiveForm() == again; }, "the order holds the keys"));
  Press(Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitFor([again] { return again.isNull() || !again->isVisible(); }, "Esc leaves the order"));
}

// An order stored as a quote, turned into a DDT from its management (F3,
// F10, "D.D.T." by Right, F5) and left by Esc, the real question
// answered Sì: the DDT is gone and the order is a quote again, read from
// disk.
TEST_F(DocumentKeys, AQuoteTurnedIntoADdtAndLeftByEscIsAQuoteAgain) {
  const std::string protocol = documents::ProtocolKey("1");
  {
    auto items = data::OpenTable("ITEMS");
    ASSERT_TRUE(items->Append() && items->PutText("CODICE", "ART1") && items->PutText("DESCRIZ", "ARTICOLO 1") &&
                items->PutText("TIPO", "I") && items->PutText("UNITA", "PZ") && items->PutNum("GIACENZA", 10) &&
                items->PutText("COD_IVA", "22") && items->PutNum("ALI_IVA", 22) && items->Commit());
    items->Unlock();
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.Append());
    headers.CAUSALE("BVO");
    headers.NOME("ROSSI 10");
    headers.STATO("G");
    headers.NUMDOC(rt::PadL("55", documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::FromYmd(2024, 1, 3));
    headers.DATADOC(rt::Date::FromYmd(2024, 1, 3));
    headers.NUMPROT(protocol);
    ASSERT_TRUE(headers.Commit());
    headers.Unlock();
    auto lines = data::OpenTable("GIORMAG");
    ASSERT_TRUE(lines->Append() && lines->PutText("OPROT", protocol) && lines->PutText("CODICE", "ART1") &&
                lines->PutText("DESCRIZ", "ARTICOLO 1") && lines->PutNum("QTA", 2) && lines->PutNum("LISTUFF", 5) &&
                lines->PutText("COD_IVA", "22") && lines->PutNum("ALI_IVA", 22) && lines->PutText("TIPO", "I") &&
                lines->PutText("NEXTRIG", documents::RowKey(protocol, 1)) && lines->Commit());
    lines->Unlock();
  }
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  for (int page = 0; page < 2; ++page) Press(Qt::Key_PageUp, Qt::ControlModifier);
  gui::DataBrowser* rows = list->Browser();
  ASSERT_TRUE(zubo::testwait::WaitFor([rows] { return rows->model() != nullptr && rows->model()->rowCount() == 1; },
                                      "the orders' page lists the quote"));
  Press(Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F3 opens the quote"));
  const QPointer<documents::form::MOVIFORM> form = ActiveForm();
  // F10 brings up the order's management; the clerk takes "D.D.T." by
  // the arrow and confirms by F5.
  const auto chosen = std::make_shared<bool>(false);
  auto choose = std::make_shared<std::function<void(QDeadlineTimer)>>();
  *choose = [chosen, choose](QDeadlineTimer deadline) {
    QWidget* dialog = QApplication::activeModalWidget();
    const bool shown =
        dialog != nullptr && std::string(dialog->metaObject()->className()) == "documents::lists::GESTORDINI";
    // On a loaded machine the dialog can be up before its focus settles:
    // look again until it does; past the deadline the dialog is closed, so
    // that the test fails instead of waiting on it for ever.
    const auto later = [choose, deadline, dialog, shown] {
      if (!deadline.hasExpired()) {
        QTimer::singleShot(20, [choose, deadline] { (*choose)(deadline); });
      } else if (shown) {
        dialog->close();
      }
    };
    // The dialog opens on the quote's own choice; "D.D.T." stands beside
    // it, one Right away, and the arrow chooses it.
    if (!shown || (FocusName() != "RB_PREV" && FocusName() != "RB_EVADDT")) return later();
    if (FocusName() == "RB_PREV") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    if (FocusName() != "RB_EVADDT") return later();
    *chosen = true;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  };
  QTimer::singleShot(0, [choose] { (*choose)(QDeadlineTimer(zubo::testwait::kDeadlineMs)); });
  Press(Qt::Key_F10);
  ASSERT_TRUE(zubo::testwait::WaitFor([chosen] { return *chosen; }, "F10 and Right choose \"D.D.T.\""));
  ASSERT_TRUE(zubo::testwait::WaitFor(
      [form] { return !form.isNull() && form->windowTitle().contains("Trasporto"); }, "F5 turns the quote into a DDT"));
  {
    documents::MOVIDOC headers({}, true, true);
    ASSERT_EQ(headers.CountLive(), 2u) << "the DDT stored beside the order";
  }
  // The window the dialog closed over has the keys again.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    const gui::guitest::BoxReader reader;
    Press(Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([form] { return form.isNull() || !form->isVisible(); }, "Esc leaves the DDT"));
    EXPECT_EQ(reader.Texts(), QStringList{"Confermi l'abbandono della evasione ordine ?"});
  }
  documents::MOVIDOC headers({}, true, true);
  EXPECT_EQ(headers.CountLive(), 1u) << "the DDT is gone";
  ASSERT_TRUE(headers.GoTo(1));
  EXPECT_EQ(rt::AllTrim(headers.STATO()), "G") << "the order is a quote again";
}

// An invoice paid in part whose first Ri.Ba. instalment is at the bank, and
// a credit note refunded in part, each opened from the sales list by F3 with
// the keys in its number box: F10, the payment chosen with its date typed,
// F5, and the questions of the payment itself, each a real box answered by
// Return. Its own payments, which carry its number, are never told as
// documents registered with that number.
TEST_F(DocumentKeys, APaidDocumentsManagementTellsNoDuplicateOfItsOwnPayments) {
  ASSERT_NO_FATAL_FAILURE(AddRibaTerms());
  const uint32_t invoice = RibaDocument("1", "BVF", "2", 100, 22);
  const uint32_t note = RibaDocument("2", "BVN", "2", 20, 4.4);
  ASSERT_NO_FATAL_FAILURE(DueDatesOf("1", "2", 100, 22));
  ASSERT_NO_FATAL_FAILURE(Present(1, "2400001", "2400000001"));
  ASSERT_TRUE(documents::PayDocument(invoice, 30, rt::Date::FromYmd(2024, 3, 5)));
  ASSERT_TRUE(documents::PayDocument(note, 10, rt::Date::FromYmd(2024, 3, 6)));
  const auto payments = [](const char* causale) {
    documents::MOVIDOC headers({}, true, true);
    int n = 0;
    for (headers.GoTop(); !headers.Eof(); headers.Skip()) n += headers.CAUSALE() == causale ? 1 : 0;
    return n;
  };

  struct Road {
    const char* what;
    uint32_t recno;
    documents::lists::Tab tab;
    const char* choice;
    const char* date;
    const char* paid;  // the payment's question: the one stored before
    const char* causale;
    bool atTheBank;    // the bank question follows
  };
  const Road roads[] = {
      {"the invoice's receipt", invoice, documents::lists::Tab::kInvoices, "RB_PAGA", "CDATAPAG",
       "Per questo documento risulta un incasso di € 30,00", "PVF", true},
      {"the credit note's refund", note, documents::lists::Tab::kCreditNotes, "RBSALDO", "CDATPAG",
       "Per questo documento risulta un pagamento di € 10,00", "PVN", false},
  };
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const QStringList said = PaidByKeys(list, road.tab, road.recno, road.choice, road.date);
    for (const QString& text : said) EXPECT_FALSE(text.startsWith("Documenti già registrati")) << text.toStdString();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].startsWith(road.paid)) << said[0].toStdString();
    EXPECT_EQ(said.filter("è presentata in banca con il flusso 2400001").size(), road.atTheBank ? 1 : 0)
        << said.join(" | ").toStdString();
    EXPECT_EQ(payments(road.causale), 2) << "Return at the question adds the payment";
  }
  EXPECT_EQ(payments("PVF"), 2);
}

// "Incasso" on an invoice of two Ri.Ba. (61,00 + 61,00) whose first is at
// the bank proposes what the counter is owed, 61,00, and the box names the
// receipt left to the bank. Whatever is typed, the bank question comes as
// before, Return (No) leaving the receipt to the bank: the proposal pays the
// second instalment; 150,00 typed is told as 28,00 paid in more. The
// payments and the due dates are read back from disk.
TEST_F(DocumentKeys, IncassoProposesWhatIsOwedLessTheReceiptsAtTheBankAndNamesThem) {
  ASSERT_NO_FATAL_FAILURE(AddRibaTerms());
  struct Case {
    const char* what;
    const char* protocol;
    const char* number;
    uint32_t presented;  // its first due date
    const char* typed;   // "": the amount proposed
    double stored;
    const char* excess = "";  // told
  };
  const Case cases[] = {
      {"taken as proposed", "1", "2", 1, "", 61},
      {"the whole typed", "3", "4", 3, "122", 122},
      {"more than the whole typed", "5", "6", 5, "150", 150,
       "€ 28,00 pagati in più dal cliente ROSSI 10: la fattura n. 6 del 01/03/24 chiede € 122,00, i suoi pagamenti e "
       "le note di credito ne coprono € 150,00."},
  };
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t invoice = RibaDocument(c.protocol, "BVF", c.number, 100, 22);
    ASSERT_NO_FATAL_FAILURE(DueDatesOf(c.protocol, c.number, 100, 22));
    const std::string flow = std::string("240000") + c.protocol;
    const std::string receipt = std::string("240000000") + c.protocol;
    ASSERT_NO_FATAL_FAILURE(Present(c.presented, flow.c_str(), receipt.c_str()));
    std::string proposed, named;
    const QStringList said =
        PaidByKeys(list, documents::lists::Tab::kInvoices, invoice, "RB_PAGA", "CDATAPAG", [&](QDialog* dialog) {
          auto* amount = dialog->findChild<QLineEdit*>("CIMPOPAG");
          proposed = amount->text().toStdString();
          if (auto* atBank = dialog->findChild<QLabel*>("FTBANCA")) named = atBank->text().toStdString();
          if (*c.typed != '\0') {
            amount->setFocus();
            amount->selectAll();
            QTest::keyClicks(amount, c.typed);
          }
        });
    EXPECT_EQ(proposed, "61,00");
    EXPECT_EQ(named, "Presentate in banca, non proposte:\nScadenza del 31/03/2024 (€ 61,00), flusso " + flow +
                         ", ricevuta n. " + receipt);
    EXPECT_EQ(said.filter("è presentata in banca con il flusso " + QString::fromStdString(flow)).size(), 1)
        << said.join(" | ").toStdString();
    EXPECT_EQ(said.filter("pagati in più"), *c.excess ? QStringList{QString::fromStdString(c.excess)} : QStringList{});
    documents::MOVIDOC disk({}, true, true);
    std::vector<double> paid;
    for (disk.GoTop(); !disk.Eof(); disk.Skip()) {
      if (disk.CAUSALE() == "PVF" && rt::AllTrim(disk.NUMDOC()) == c.number) paid.push_back(disk.IMPORTO());
    }
    EXPECT_EQ(paid, std::vector<double>{c.stored});
    // The receipt stays the bank's; the counter's money paid the other.
    duedates::TODO todo({}, true, true);
    for (const auto& [recno, ok] : {std::pair{c.presented, "A"}, std::pair{c.presented + 1, "X"}}) {
      ASSERT_TRUE(todo.GoTo(recno));
      EXPECT_EQ(rt::AllTrim(todo.OK()), ok) << recno;
    }
  }
}

// A payment's proposed entry, with the journal proposal on: the customers'
// and suppliers' masters, the cash account and the reasons of a receipt and
// of a payment; each subject given its account.
class PaymentEntryKeys : public DocumentKeys {
 protected:
  void SetUp() override {
    DocumentKeys::SetUp();
    shell::Globals& g = shell::Glob();
    g.settings.autoC = true;
    g.accounts.mastroC = " 1";
    g.accounts.mastroF = " 2";
    Put("PDC", {{"PE", "P"}, {"CODICE", " 1. 1.    1"}, {"DES_SUBCON", "ROSSI 10"}});
    Put("PDC", {{"PE", "P"}, {"CODICE", " 2. 1.    1"}, {"DES_SUBCON", "ROSSI 22"}});
    Put("PDC", {{"PE", "P"}, {"CODICE", " 4. 1.    1"}, {"DES_SUBCON", "CASSA"}});
    Put("CAUCON_S", {{"CAUSALE", "INCASSO"}, {"TIPO", "G"}});
    Put("CAUCON", {{"CAUSALE", "INCASSO"}, {"ORDINE", "  1"}, {"CONTO", " 1"}, {"DESC", "CLIENTE"}, {"DA", "A"}, {"TC", "C"}});
    Put("CAUCON", {{"CAUSALE", "INCASSO"}, {"ORDINE", "  2"}, {"CONTO", " 4. 1.    1"}, {"DESC", "CASSA"}, {"DA", "D"}});
    Put("CAUCON_S", {{"CAUSALE", "PAGAMENTO"}, {"TIPO", "G"}});
    Put("CAUCON", {{"CAUSALE", "PAGAMENTO"}, {"ORDINE", "  1"}, {"CONTO", " 2"}, {"DESC", "FORNITORE"}, {"DA", "D"}, {"TC", "C"}});
    Put("CAUCON", {{"CAUSALE", "PAGAMENTO"}, {"ORDINE", "  2"}, {"CONTO", " 4. 1.    1"}, {"DESC", "CASSA"}, {"DA", "A"}});
    registry::ANAGRAFI subjects;
    for (uint32_t recno : {1u, 2u}) {
      ASSERT_TRUE(subjects.GoTo(recno) && subjects.RLock());
      ASSERT_TRUE(recno == 1 ? subjects.PDCCLI(" 1. 1.    1") : subjects.PDCFOR(" 2. 1.    1"));
      ASSERT_TRUE(subjects.Commit());
      subjects.Unlock();
    }
  }
  static void Put(const char* table, const std::vector<std::pair<const char*, std::string>>& fields) {
    auto t = data::OpenTable(table);
    ASSERT_TRUE(t && t->IsOpen() && t->Append()) << table;
    for (const auto& [name, value] : fields) ASSERT_TRUE(t->PutText(name, value)) << table << "." << name;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // A stored document header; its record number.
  static uint32_t Document(const char* protocol, const char* causale, const char* name, double taxable, double vat,
                           const rt::Date& date) {
    documents::MOVIDOC headers;
    EXPECT_TRUE(headers.Append());
    headers.NUMPROT(documents::ProtocolKey(protocol));
    headers.CAUSALE(causale);
    headers.NOME(name);
    headers.STATO("R");
    headers.NUMDOC(rt::PadL("2", documents::kDocNumberWidth));
    headers.DATAPROT(date);
    headers.DATADOC(rt::Date::FromYmd(2024, 3, 1));
    headers.IMPORTO(taxable);
    headers.IVA(vat);
    EXPECT_TRUE(headers.Commit());
    headers.Unlock();
    return headers.RecNo();
  }
  // The entry form shown, once the window that asked for it is gone.
  static journal::PRNOTAFORM* ShownEntry() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* e = qobject_cast<journal::PRNOTAFORM*>(top); e != nullptr && e->isVisible()) return e;
    }
    return nullptr;
  }
  // F5 on the entry, then its lines read from disk (debit, credit).
  void SaveEntry(journal::PRNOTAFORM* shown, uint32_t header) {
    const QPointer<journal::PRNOTAFORM> entry = shown;
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    Press(Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([entry] { return entry.isNull() || !entry->isVisible(); }, "F5 saves the entry"))
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
    documents::MOVIDOC disk({}, true, true);
    ASSERT_TRUE(disk.GoTo(header));
    EXPECT_EQ(disk.PNOTA(), "         1") << "the payment carries its entry";
    journal::PNOTAD lines({}, true, true);
    stored_.clear();
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.NUMPROT() == disk.NUMPROT()) stored_.emplace_back(lines.DARE(), lines.AVERE());
    }
  }
  // The sales list's only invoice received by F3, F10, "Incasso" with the
  // amount proposed (328,50), or `amount` typed over it, dated `day`, F5: the
  // payment ends the form.
  void ReceiveByKeys(const char* day, const char* amount = nullptr) {
    documents::lists::MOVIMENTI* list = OpenSales(main_);
    ASSERT_NE(list, nullptr);
    gui::DataBrowser* rows = list->Browser();
    ASSERT_TRUE(zubo::testwait::WaitFor([rows] { return rows->model() != nullptr && rows->model()->rowCount() == 1; },
                                        "the invoices' page lists the invoice"));
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    rows->setFocus();
    Press(Qt::Key_F3);
    ASSERT_TRUE(zubo::testwait::WaitFor([] { return ActiveForm() != nullptr; }, "F3 opens the invoice"));
    const QPointer<documents::form::MOVIFORM> form = ActiveForm();
    std::string proposed;
    auto received = tables::testsupport::WhenModal<QDialog>([&](QDialog* dialog) {
      auto* receipt = dialog->findChild<QRadioButton*>("RB_PAGA");
      ASSERT_NE(receipt, nullptr);
      receipt->setFocus();
      QTest::keyClick(receipt, Qt::Key_Space);
      auto* paid = dialog->findChild<QLineEdit*>("CIMPOPAG");
      proposed = paid->text().toStdString();
      if (amount != nullptr) {
        paid->setFocus();
        paid->selectAll();
        QTest::keyClicks(paid, amount);
      }
      auto* date = dialog->findChild<QLineEdit*>("CDATAPAG");
      date->setFocus();
      date->selectAll();
      QTest::keyClicks(date, day);
      QTest::keyClick(date, Qt::Key_F5);
    });
    Press(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(received));
    if (amount == nullptr) {
      EXPECT_EQ(proposed, "328,50");
    }
    ASSERT_TRUE(
        zubo::testwait::WaitFor([form] { return form.isNull() || !form->isVisible(); }, "the payment ends the form"));
  }
  // Prima Nota from the menu, F3 on the entry whose header is `recno`: the
  // entry's form, once open (null when none opened).
  journal::PRNOTAFORM* OpenInPrimaNota(uint32_t recno) {
    main_.Dispatch("_PRNOTA");
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    journal::PRNOTA* list = nullptr;
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<journal::PRNOTA*>(sub->widget())) list = l;
    }
    if (list == nullptr) return nullptr;
    EXPECT_TRUE(list->Table().GoTo(recno));
    list->Browser()->Refresh();
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    list->Browser()->setFocus();
    EXPECT_TRUE(zubo::testwait::WaitFor([list] { return list->ButtonEnabled("MODIFICA"); }, "the list on the entry"));
    if (list->isAncestorOf(QApplication::focusWidget())) {
      Press(Qt::Key_F3);
    } else {
      // A form left open above the main window keeps the keys on the
      // offscreen platform, where a clerk's click gives them to the list:
      // what F3 runs there.
      list->MODIFICA();
    }
    if (!zubo::testwait::WaitFor([list] { return list->LastForm() != nullptr; }, "F3 opens the entry")) return nullptr;
    journal::PRNOTAFORM* form = list->LastForm();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }
  // "causale date amount" of the payment `recno`, and "date debit credit" of
  // each of its journal lines, from disk.
  static std::vector<std::string> PaymentOnDisk(uint32_t recno) {
    documents::MOVIDOC disk({}, true, true);
    EXPECT_TRUE(disk.GoTo(recno));
    std::vector<std::string> out{disk.CAUSALE() + " " + rt::DTOC(disk.DATAPROT()) + " " +
                                 rt::FormatItalian(disk.IMPORTO(), 2, true)};
    journal::PNOTAD lines({}, true, true);
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.NUMPROT() != disk.NUMPROT()) continue;
      out.push_back(rt::DTOC(lines.DATAPROT()) + " " + rt::FormatItalian(lines.DARE(), 2, true) + " " +
                    rt::FormatItalian(lines.AVERE(), 2, true));
    }
    return out;
  }
  std::vector<std::pair<double, double>> stored_;
};

// Invoice n. 2 (328,50), with its entry, received by F3, F10, "Incasso"
// with the amount proposed and F5: the payment closes the invoice's form,
// and the entry its payment proposes stays with the payment's date and
// amount until the bookkeeper saves it by F5; the entry is read back from
// disk, and the invoice's entry keeps its reason.
TEST_F(PaymentEntryKeys, AReceiptsProposedEntryOutlivesTheInvoiceFormAndIsSaved) {
  const uint32_t invoice = Document("1", "BVF", "ROSSI 10", 269.26, 59.24, rt::Date::FromYmd(2024, 3, 1));
  {
    // The invoice has its own entry already, of reason FV.
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.GoTo(invoice) && headers.RLock());
    ASSERT_TRUE(headers.PNOTA("         1") && headers.DCAUSAL("FV") && headers.Commit());
    headers.Unlock();
  }
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("15/03/24"));
  journal::PRNOTAFORM* entry = ShownEntry();
  ASSERT_NE(entry, nullptr) << "no entry proposed, or it went with the invoice's form";
  EXPECT_EQ(entry->CDATAPROT()->text(), "15/03/2024") << "the payment's date";
  EXPECT_EQ(entry->AppliedReason(), "INCASSO");
  EXPECT_EQ(entry->CTOT_DARE()->text(), "328,50");
  EXPECT_EQ(entry->CSALDO()->text(), "0,00");
  ASSERT_NO_FATAL_FAILURE(SaveEntry(entry, 2));
  EXPECT_EQ(stored_, (std::vector<std::pair<double, double>>{{0, 328.5}, {328.5, 0}}));
  documents::MOVIDOC disk({}, true, true);
  ASSERT_TRUE(disk.GoTo(invoice));
  EXPECT_EQ(rt::RTrim(disk.DCAUSAL()), "FV") << "the save F10 made and the payment keep the invoice entry's reason";
}

// A payment of 1.202,50 corrected in the payments window ("Pagato") to
// 1.200,00 and saved by F5: the window ends with its save, and the entry
// it proposes stays with the payment's date and amount until saved by F5.
TEST_F(PaymentEntryKeys, ThePaymentsWindowsProposedEntryOutlivesTheWindowAndIsSaved) {
  Document("1", "BAF", "ROSSI 22", 985.66, 216.84, rt::Date::FromYmd(2024, 3, 1));
  const uint32_t pay = Document("2", "PAF", "ROSSI 22", 1202.5, 0, rt::Date::FromYmd(2024, 3, 20));
  documents::MOVIDOC table;
  EXPECT_EQ(TypedInThePaymentsWindow(table, pay, "A", "1200"), "1202,50");
  journal::PRNOTAFORM* entry = ShownEntry();
  ASSERT_NE(entry, nullptr) << "no entry proposed, or it went with the payments window";
  EXPECT_EQ(entry->CDATAPROT()->text(), "20/03/2024") << "the payment's date";
  EXPECT_EQ(entry->AppliedReason(), "PAGAMENTO");
  EXPECT_EQ(entry->CTOT_DARE()->text(), "1.200,00");
  ASSERT_NO_FATAL_FAILURE(SaveEntry(entry, pay));
  EXPECT_EQ(stored_, (std::vector<std::pair<double, double>>{{1200, 0}, {0, 1200}}));
}

// Invoice n. 2 received 50,00 by "Incasso", its entry saved; in Prima Nota
// the entry's cash split by hand into 30,00 + 20,00 and saved; then 40,00
// typed on the invoice's box, Sì to the correction, OK to the notice that
// the entry was kept: the entry opens at once in Prima Nota by F3, to be
// corrected there.
TEST_F(PaymentEntryKeys, AnEntryKeptByACorrectionOpensInPrimaNotaAtOnce) {
  Document("1", "BVF", "ROSSI 10", 269.26, 59.24, rt::Date::FromYmd(2024, 3, 1));
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("15/03/24", "50"));
  ASSERT_NE(ShownEntry(), nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveEntry(ShownEntry(), 2));
  {
    const QPointer<journal::PRNOTAFORM> split = OpenInPrimaNota(2);
    ASSERT_FALSE(split.isNull());
    ASSERT_FALSE(split->ReadOnly());
    QAbstractItemModel* grid = split->Grid()->model();
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_TRUE(grid->setData(grid->index(1, journal::EntryLinesModel::kDare), "30", Qt::EditRole));
    // The line added takes the cash account the clerk picks.
    journal::SetAccountPicker([](QWidget*, const std::string&, const std::string&) {
      return std::optional<journal::Account>(journal::Account{" 4. 1.    1", "CASSA"});
    });
    split->ADDRIGA();
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_TRUE(grid->setData(grid->index(2, journal::EntryLinesModel::kDare), "20", Qt::EditRole));
    split->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(split));
    Press(Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([split] { return split.isNull(); }, "F5 saves the split"))
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  }
  ASSERT_EQ(PaymentOnDisk(2), (std::vector<std::string>{"PVF 15/03/24 50,00", "15/03/24 0,00 50,00",
                                                        "15/03/24 30,00 0,00", "15/03/24 20,00 0,00"}));
  sink_.Clear();
  sink_.AnswerNext(true);
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("15/03/24", "40"));
  EXPECT_EQ(sink_.PendingAnswers(), 0u) << "the correction was not asked";
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("(€ 40,00) e non è stato modificato:\rcorreggerlo in Prima Nota."), std::string::npos)
      << told[0];
  ASSERT_EQ(PaymentOnDisk(2), (std::vector<std::string>{"PVF 15/03/24 40,00", "15/03/24 0,00 50,00",
                                                        "15/03/24 30,00 0,00", "15/03/24 20,00 0,00"}));
  // The proposal, still open, and then a form of its own once it is left:
  // each time the entry opens at once, to be corrected.
  for (const char* when : {"the proposal open", "the proposal left"}) {
    SCOPED_TRACE(when);
    sink_.Clear();
    const QPointer<journal::PRNOTAFORM> entry = OpenInPrimaNota(2);
    ASSERT_FALSE(entry.isNull());
    EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty())
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Warning));
    EXPECT_FALSE(entry->ReadOnly());
    EXPECT_EQ(entry->Grid()->model()->rowCount(), 3);
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    Press(Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([entry] { return entry.isNull() || !entry->isVisible(); }, "Esc leaves it"));
  }
}

// Invoice n. 2 received 50,00 on 15/03/24, its proposed entry left by Esc;
// then 40,00 typed on the invoice's box dated 20/03/24, Sì to the
// correction: the payment keeps its day, and so does the entry proposed for
// it; saved by F5, the payment and its lines hold 15/03/24 on disk.
TEST_F(PaymentEntryKeys, ACorrectionsEntryTakesThePaymentsOwnDate) {
  Document("1", "BVF", "ROSSI 10", 269.26, 59.24, rt::Date::FromYmd(2024, 3, 1));
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("15/03/24", "50"));
  {
    const QPointer<journal::PRNOTAFORM> left = ShownEntry();
    ASSERT_FALSE(left.isNull());
    left->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(left));
    Press(Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([left] { return left.isNull() || !left->isVisible(); }, "Esc leaves it"));
  }
  ASSERT_EQ(PaymentOnDisk(2), std::vector<std::string>{"PVF 15/03/24 50,00"});
  sink_.AnswerNext(true);
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("20/03/24", "40"));
  EXPECT_EQ(sink_.PendingAnswers(), 0u) << "the correction was not asked";
  journal::PRNOTAFORM* entry = ShownEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->CDATAPROT()->text().toStdString(), "15/03/2024") << "the corrected payment's own day";
  ASSERT_NO_FATAL_FAILURE(SaveEntry(entry, 2));
  EXPECT_EQ(PaymentOnDisk(2), (std::vector<std::string>{"PVF 15/03/24 40,00", "15/03/24 0,00 40,00",
                                                        "15/03/24 40,00 0,00"}));
}

struct FollowCase {
  const char* name;
  Qt::Key key;   // what leaves the proposed entry
  bool split;    // its debit split by hand in two lines (60,00 and 40,00)
  std::vector<std::string> disk;  // the payment and its entry's lines after
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class PaymentEntryFollowsKeys : public PaymentEntryKeys, public ::testing::WithParamInterface<FollowCase> {};

// A payment of 100,00 saved in the payments window with its proposed entry
// (F5), then typed again as 10,00 there: the entry is proposed at 10,00,
// and whether the clerk saves it by F5 or leaves it by Esc, the payment and
// its entry's lines hold 10,00 on disk. An entry changed by hand is kept as
// it stands, the clerk told, and still proposed.
TEST_P(PaymentEntryFollowsKeys, TheEntryPostsTheNewAmountSavedOrLeft) {
  const FollowCase& c = GetParam();
  Document("1", "BAF", "ROSSI 22", 985.66, 216.84, rt::Date::FromYmd(2024, 3, 1));
  const uint32_t pay = Document("2", "PAF", "ROSSI 22", 100, 0, rt::Date::FromYmd(2024, 3, 20));
  documents::MOVIDOC table;
  EXPECT_EQ(TypedInThePaymentsWindow(table, pay, "A", "100"), "100,00");
  ASSERT_NE(ShownEntry(), nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveEntry(ShownEntry(), pay));
  ASSERT_EQ(PaymentOnDisk(pay), (std::vector<std::string>{"PAF 20/03/24 100,00", "20/03/24 100,00 0,00",
                                                          "20/03/24 0,00 100,00"}));
  if (c.split) {
    journal::PNOTAD lines;
    ASSERT_TRUE(lines.GoTo(1) && lines.RLock() && lines.DARE(60) && lines.Commit());
    lines.Unlock();
    const std::string protocol = lines.NUMPROT();
    const std::string account = lines.CONTO();
    ASSERT_EQ(data::AppendRecord(lines, [&](db::DbServer&) {
                return lines.NUMPROT(protocol) && lines.DATAPROT(rt::Date::FromYmd(2024, 3, 20)) &&
                       lines.CONTO(account) && lines.DA("D") && lines.DARE(40);
              }),
              data::WriteResult::kWritten);
  }
  sink_.Clear();

  EXPECT_EQ(TypedInThePaymentsWindow(table, pay, "A", "10"), "100,00");
  const QPointer<journal::PRNOTAFORM> entry = ShownEntry();
  ASSERT_FALSE(entry.isNull()) << "no entry proposed";
  EXPECT_EQ(entry->CTOT_DARE()->text(), "10,00");
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  if (c.split) {
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("(€ 10,00) e non è stato modificato:\rcorreggerlo in Prima Nota."), std::string::npos)
        << told[0];
  } else {
    EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  }
  entry->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
  Press(c.key);
  ASSERT_TRUE(zubo::testwait::WaitFor([entry] { return entry.isNull() || !entry->isVisible(); },
                                      "the entry saved or left"))
      << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  EXPECT_EQ(PaymentOnDisk(pay), c.disk);
}

INSTANTIATE_TEST_SUITE_P(
    SavedOrLeft, PaymentEntryFollowsKeys,
    ::testing::Values(
        FollowCase{"F5", Qt::Key_F5, false, {"PAF 20/03/24 10,00", "20/03/24 10,00 0,00", "20/03/24 0,00 10,00"}},
        FollowCase{"Esc", Qt::Key_Escape, false, {"PAF 20/03/24 10,00", "20/03/24 10,00 0,00", "20/03/24 0,00 10,00"}},
        FollowCase{"SplitByHandLeft",
                   Qt::Key_Escape,
                   true,
                   {"PAF 20/03/24 10,00", "20/03/24 60,00 0,00", "20/03/24 0,00 100,00", "20/03/24 40,00 0,00"}}),
    [](const ::testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

// The journal printed definitively to 15/03/24, the day invoice n. 2 is
// received by "Incasso": the clerk is told and offered the entry on
// 16/03/24; Return stores the receipt registered on the 16th (its entry's
// header; the invoice paid on the 15th) and proposes its entry there, saved
// by F5. Before it, the receipt stood stored with an
// entry the save refused ("stampati fino al giorno").
TEST_F(PaymentEntryKeys, AReceiptOnTheDayTheJournalIsPrintedToTakesItsEntryTheDayAfter) {
  const uint32_t invoice = Document("1", "BVF", "ROSSI 10", 269.26, 59.24, rt::Date::FromYmd(2024, 3, 1));
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 3, 15), 1, ""}));
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("15/03/24"));
  const std::vector<std::string> asked = sink_.Texts(rt::RecordingSink::Event::Question);
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  EXPECT_NE(asked[0].find("stampati fino al giorno 15/03/24"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("data di registrazione 16/03/24"), std::string::npos) << asked[0];
  EXPECT_EQ(PaymentOnDisk(2), std::vector<std::string>{"PVF 16/03/24 328,50"});
  journal::PRNOTAFORM* entry = ShownEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->CDATAPROT()->text(), "16/03/2024");
  ASSERT_NO_FATAL_FAILURE(SaveEntry(entry, 2));
  EXPECT_EQ(PaymentOnDisk(2), (std::vector<std::string>{"PVF 16/03/24 328,50", "16/03/24 0,00 328,50",
                                                        "16/03/24 328,50 0,00"}));
  documents::MOVIDOC disk({}, true, true);
  ASSERT_TRUE(disk.GoTo(invoice));
  EXPECT_EQ(rt::DTOC(disk.DPAG()), "15/03/24") << "the invoice paid on the receipt's own day";
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());
}

// A payment of 1.202,50 of 20/03/24, without its entry, corrected to
// 1.200,00 in the payments window after the journal was printed
// definitively to 20/03/24: Return to the question saves it registered on
// 21/03/24 and proposes its entry there, saved by F5; read back from disk.
TEST_F(PaymentEntryKeys, APaymentSavedInItsWindowOnAPrintedDayTakesItsEntryTheDayAfter) {
  Document("1", "BAF", "ROSSI 22", 985.66, 216.84, rt::Date::FromYmd(2024, 3, 1));
  const uint32_t pay = Document("2", "PAF", "ROSSI 22", 1202.5, 0, rt::Date::FromYmd(2024, 3, 20));
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 3, 20), 1, ""}));
  documents::MOVIDOC table;
  EXPECT_EQ(TypedInThePaymentsWindow(table, pay, "A", "1200"), "1202,50");
  const std::vector<std::string> asked = sink_.Texts(rt::RecordingSink::Event::Question);
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked.back().find("data di registrazione 21/03/24"), std::string::npos) << asked.back();
  EXPECT_EQ(PaymentOnDisk(pay), std::vector<std::string>{"PAF 21/03/24 1.200,00"});
  journal::PRNOTAFORM* entry = ShownEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->CDATAPROT()->text(), "21/03/2024");
  ASSERT_NO_FATAL_FAILURE(SaveEntry(entry, pay));
  EXPECT_EQ(PaymentOnDisk(pay), (std::vector<std::string>{"PAF 21/03/24 1.200,00", "21/03/24 1.200,00 0,00",
                                                          "21/03/24 0,00 1.200,00"}));
}

// The journal book printed definitively from the register dialog up to
// `to` ("dd/mm/yyyy"), the renumbering answered Sì.
void PrintJournalDefinitively(const char* to, rt::RecordingSink& sink) {
  registers::RunEnv env;
  const std::string install = pdf_test::InstallFolder();
  env.report.fontFolder = install;
  env.report.logo = install + "kvx.jdz";
  env.report.programFolder = shell::Glob().programFolder;
  env.report.workingYear = "2024";
  env.report.today = rt::Date::FromYmd(2024, 12, 16);
  env.today = env.report.today;
  env.output = [](const std::string&, bool) { return true; };
  registers::CONTASTA dialog(nullptr, env);
  dialog.Control<QCheckBox>("CBDEF")->click();
  dialog.Control<QLineEdit>("CTODATA")->setText(to);
  sink.AnswerNext(true);
  dialog.Control<QPushButton>("STAMPA")->click();
}

// A receipt of 328,50 whose entry is stored on 11/12/24, a transfer on
// 10/12/24 and the journal book printed definitively to 10/12/24; then the
// sales list's payments page, F3 on the receipt, a date typed over its own
// and F5 (Salva), the print's question answered as the case says. Read
// from disk: the receipt (its entry's header) and its entry's lines stand
// on one date, never inside the printed span; the invoice's due date stays
// settled; the printed span holds only what the book printed.
struct RedatedCase {
  const char* name;
  const char* typed;
  std::optional<bool> answer;  // the print's question answered so; none: not asked
  bool proposal;               // entries proposed after a payment
  std::string disk;            // "header|lines|invoice paid on"
};

void PrintTo(const RedatedCase& c, std::ostream* os) { *os << c.name; }

class RedatedPaymentKeys : public PaymentEntryKeys, public ::testing::WithParamInterface<RedatedCase> {
 protected:
  // The marked entries dated on or before `day`, by protocol.
  static std::set<std::string> EntriesUpTo(const rt::Date& day) {
    std::set<std::string> out;
    documents::MOVIDOC disk({}, true, true);
    for (disk.GoTop(); !disk.Eof(); disk.Skip()) {
      if (!rt::AllTrim(disk.PNOTA()).empty() && disk.DATAPROT() <= day) out.insert(disk.NUMPROT());
    }
    return out;
  }
  // "header date|line dates|state and amount" of the receipt `pay` and the
  // invoice's due date.
  static std::string OnDisk(uint32_t pay) {
    documents::MOVIDOC disk({}, true, true);
    EXPECT_TRUE(disk.GoTo(pay));
    std::string out = rt::DTOC(disk.DATAPROT()) + "|";
    journal::PNOTAD lines({}, true, true);
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.NUMPROT() == disk.NUMPROT()) out += rt::DTOC(lines.DATAPROT()) + " ";
    }
    duedates::TODO due({}, true, true);
    due.GoTop();
    return rt::RTrim(out) + "|" + rt::AllTrim(due.OK()) + " " + rt::FormatItalian(due.IMPORTO(), 2, true);
  }
};

TEST_P(RedatedPaymentKeys, TheReceiptAndItsEntryKeepOneDateOutsideThePrint) {
  const RedatedCase& c = GetParam();
  const uint32_t invoice = Document("1", "BVF", "ROSSI 10", 269.26, 59.24, rt::Date::FromYmd(2024, 3, 1));
  // The invoice's protocol taken from the counter, as the form takes it.
  ASSERT_EQ(rt::AllTrim(documents::NPROT("1").value_or("")), "1");
  {
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.CORR(tables::kInvoiceTerm) && terms.COD_PAG(rt::PadL("R30", 4)) &&
                terms.PAGAMENTO("RIMESSA 30") && terms.S(1, "30") && terms.Commit());
    terms.Unlock();
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.GoTo(invoice) && headers.RLock() && headers.COD_PAG("R30") && headers.Commit());
    headers.Unlock();
    duedates::InscadArgs dues;
    dues.subject = "ROSSI 10";
    dues.paymentCode = "R30";
    dues.protocol = documents::ProtocolKey("1");
    dues.number = "2";
    dues.date = rt::Date::FromYmd(2024, 3, 1);
    dues.taxable = 269.26;
    dues.vat = 59.24;
    dues.causale = "PVF";
    ASSERT_EQ(duedates::INSCAD(dues, dues.date).size(), 1u);
  }
  ASSERT_NO_FATAL_FAILURE(ReceiveByKeys("11/12/24"));
  ASSERT_NE(ShownEntry(), nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveEntry(ShownEntry(), 2));
  const rt::Date printedTo = rt::Date::FromYmd(2024, 12, 10);
  {
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    const std::string numprot = rt::PadL(rt::AllTrim(*protocol), 12);
    Put("MOVIDOC", {{"NUMPROT", numprot}, {"PNOTA", "         1"}, {"TIPOCAU", "G"}, {"DCAUSAL", "GIROCONTO"}});
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.GoTo(3) && headers.RLock() && headers.DATAPROT(printedTo) && headers.Commit());
    headers.Unlock();
    journal::PNOTAD lines;
    for (const auto& [account, da] : {std::pair{" 4. 1.    1", "D"}, std::pair{" 1. 1.    1", "A"}}) {
      ASSERT_EQ(data::AppendRecord(lines, [&](db::DbServer&) {
                  return lines.NUMPROT(numprot) && lines.DATAPROT(printedTo) && lines.CONTO(account) &&
                         lines.DA(da) && lines.DARE(da[0] == 'D' ? 5 : 0) && lines.AVERE(da[0] == 'A' ? 5 : 0);
                }),
                data::WriteResult::kWritten);
    }
  }
  // The invoice stands for one entered by hand: the book printed with the
  // proposals off, which would refuse a print while it has no entry.
  shell::Glob().settings.autoC = false;
  PrintJournalDefinitively("10/12/2024", sink_);
  ASSERT_EQ(settings::ULDATA("G"), printedTo) << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  const std::set<std::string> printed = EntriesUpTo(printedTo);
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(OnDisk(2), "11/12/24|11/12/24 11/12/24|X 328,50");

  shell::Glob().settings.autoC = c.proposal;
  sink_.Clear();
  if (c.answer) sink_.AnswerNext(*c.answer);
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  list->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kPayments));
  ASSERT_TRUE(list->Table().GoTo(2));
  main_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  list->Browser()->setFocus();
  bool left = false;
  auto window = tables::testsupport::WhenModal<QDialog>([&left](QDialog* dialog) {
    auto* date = dialog->findChild<QLineEdit*>("CDATADOC");
    ASSERT_NE(date, nullptr) << dialog->metaObject()->className();
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, GetParam().typed);
    QTest::keyClick(date, Qt::Key_F5);
    // A save refused leaves the window as typed: it is left by F4.
    const QPointer<QDialog> shown(dialog);
    if (!QTest::qWaitFor([shown] { return shown.isNull() || !shown->isVisible(); }, 2000)) {
      left = true;
      QTest::keyClick(dialog, Qt::Key_F4);
    }
  });
  Press(Qt::Key_F3);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(window));
  EXPECT_EQ(left, c.answer == false);
  // A proposal the save opened is left by Esc: the books stand as the save wrote them.
  if (const QPointer<journal::PRNOTAFORM> entry = ShownEntry(); !entry.isNull()) {
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    Press(Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([entry] { return entry.isNull() || !entry->isVisible(); }, "the entry left"));
  }

  const std::vector<std::string> asked = sink_.Texts(rt::RecordingSink::Event::Question);
  ASSERT_EQ(asked.size(), c.answer ? 1u : 0u) << ::testing::PrintToString(asked);
  if (c.answer.has_value()) {
    EXPECT_NE(asked[0].find("stampati fino al giorno 10/12/24"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("il pagamento e il suo movimento contabile saranno registrati con data 11/12/24"),
              std::string::npos)
        << asked[0];
  }
  EXPECT_EQ(OnDisk(2), c.disk);
  EXPECT_EQ(EntriesUpTo(printedTo), printed) << "the printed span holds only what the book printed";
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty())
      << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
}

INSTANTIATE_TEST_SUITE_P(
    IntoOrPastThePrint, RedatedPaymentKeys,
    ::testing::Values(RedatedCase{"OnThePrintedDayKeptOnTheDayAfter", "10/12/24", true, true,
                                  "11/12/24|11/12/24 11/12/24|X 328,50"},
                      RedatedCase{"IntoThePrintedSpanWithoutProposal", "05/12/24", true, false,
                                  "11/12/24|11/12/24 11/12/24|X 328,50"},
                      RedatedCase{"NoWritesNothing", "10/12/24", false, true, "11/12/24|11/12/24 11/12/24|X 328,50"},
                      RedatedCase{"PastThePrintHeaderAndLinesMove", "13/12/24", std::nullopt, false,
                                  "13/12/24|13/12/24 13/12/24|X 328,50"}),
    [](const ::testing::TestParamInfo<RedatedCase>& i) { return std::string(i.param.name); });

// A credit note of 24,40 refunded 24,40: the refund raised in the payments
// window to 30,00 and saved by F5 is stored as typed, and the 5,60 refunded
// beyond the credit note are told, naming the customer; the credit note
// stays closed and nothing else changes.
TEST_F(DocumentKeys, ARefundRaisedBeyondItsCreditNoteInThePaymentsWindowIsTold) {
  ASSERT_NO_FATAL_FAILURE(AddRibaTerms());
  // A protocol the counter has not given: the refund takes the next one.
  const uint32_t note = RibaDocument("50", "BVN", "3", 20, 4.4);
  ASSERT_TRUE(documents::PayDocument(note, 24.4, rt::Date::FromYmd(2024, 3, 5)));
  documents::MOVIDOC table;
  ASSERT_TRUE(table.GoTo(note));
  ASSERT_EQ(rt::AllTrim(table.STATO()), "V");
  uint32_t refund = 0;
  for (table.GoTop(); !table.Eof(); table.Skip()) {
    if (table.CAUSALE() == "PVN") refund = table.RecNo();
  }
  ASSERT_NE(refund, 0u);
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QStringList said;
  std::optional<gui::guitest::ReturnClerk> clerk(std::in_place, said);
  EXPECT_EQ(TypedInThePaymentsWindow(table, refund, "V", "-30"), "-24,40");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  clerk.reset();
  EXPECT_EQ(said, QStringList{"€ 5,60 restituiti in più al cliente ROSSI 10: la nota di credito n. 3 del 01/03/24 è "
                              "di € 24,40, i suoi rimborsi sono di € 30,00."});
  documents::MOVIDOC disk({}, true, true);
  ASSERT_TRUE(disk.GoTo(refund));
  EXPECT_DOUBLE_EQ(disk.IMPORTO(), -30);
  ASSERT_TRUE(disk.GoTo(note));
  EXPECT_EQ(rt::AllTrim(disk.STATO()), "V");
}

// A clerk who knows the windows types on without waiting for them: each key
// goes to whatever has the keyboard when the program reads it, at the pace
// given, the machine as busy as the tests around it make it.
class TypedOnKeys : public DocumentKeys, public ::testing::WithParamInterface<int> {
 protected:
  // Waits for the keys typed and the work they started, answering every box
  // by Return (a clerk who reads it) and keeping their texts.
  static QStringList TypedOn(const std::vector<gui::guitest::TypedKey>& keys, int everyMs,
                             const std::function<bool()>& done) {
    const gui::guitest::BoxReader reader;
    const gui::guitest::TypistAhead typist(keys, everyMs, gui::guitest::KeysTo::kFocus);
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return typist.Done() && done(); }, "the keys typed and their work"));
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    return reader.Texts();
  }
};

// A stored invoice without payments selected in the sales list: F3 opens it,
// F10 its management, Up goes from "Documento" to "Incasso", Tab to the
// amount, 1512,26 is typed, Tab and the day of the receipt, F5 confirms. At
// any pace the receipt is stored for the amount and the day typed; the
// invoice keeps its date and takes no e-invoice number.
TEST_P(TypedOnKeys, AReceiptTypedOnBehindF3AndF10IsStoredAsTyped) {
  ASSERT_NO_FATAL_FAILURE(AddRibaTerms());
  const uint32_t invoice = RibaDocument("1", "BVF", "7", 1639.34, 360.66);
  documents::lists::MOVIMENTI* list = OpenSales(main_);
  ASSERT_NE(list, nullptr);
  list->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kInvoices));
  ASSERT_TRUE(zubo::testwait::WaitFor([list] { return list->Browser()->model()->rowCount() == 1; },
                                      "the invoice listed"));
  ASSERT_TRUE(list->isAncestorOf(QApplication::focusWidget()));
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  const auto stored = [] {
    documents::MOVIDOC disk({}, true, true);
    for (disk.GoTop(); !disk.Eof(); disk.Skip()) {
      if (disk.CAUSALE() == "PVF") return true;
    }
    return false;
  };
  const QStringList said = TypedOn({{Qt::Key_F3, ""},
                                    {Qt::Key_F10, ""},
                                    {Qt::Key_Up, ""},
                                    {Qt::Key_Tab, ""},
                                    {Qt::Key_1, "1"},
                                    {Qt::Key_5, "5"},
                                    {Qt::Key_1, "1"},
                                    {Qt::Key_2, "2"},
                                    {Qt::Key_Comma, ","},
                                    {Qt::Key_2, "2"},
                                    {Qt::Key_6, "6"},
                                    {Qt::Key_Tab, ""},
                                    {Qt::Key_1, "1"},
                                    {Qt::Key_5, "5"},
                                    {Qt::Key_Slash, "/"},
                                    {Qt::Key_0, "0"},
                                    {Qt::Key_3, "3"},
                                    {Qt::Key_Slash, "/"},
                                    {Qt::Key_2, "2"},
                                    {Qt::Key_4, "4"},
                                    {Qt::Key_F5, ""}},
                                   GetParam(), [&] { return stored() && ActiveForm() == nullptr; });
  documents::MOVIDOC disk({}, true, true);
  ASSERT_TRUE(disk.GoTo(invoice));
  EXPECT_EQ(disk.DATADOC(), rt::Date::FromYmd(2024, 3, 1)) << "the amount went into the invoice's date";
  EXPECT_EQ(rt::AllTrim(disk.NPROGPA()), "") << "the management's \"Documento\" numbered the e-invoice";
  std::vector<std::pair<double, rt::Date>> receipts;
  for (disk.GoTop(); !disk.Eof(); disk.Skip()) {
    if (disk.CAUSALE() == "PVF") receipts.emplace_back(disk.IMPORTO(), disk.DATAPROT());
  }
  EXPECT_EQ(receipts, (std::vector<std::pair<double, rt::Date>>{{1512.26, rt::Date::FromYmd(2024, 3, 15)}}))
      << "boxes: " << said.join(" | ").toStdString();
}

// From the main window's "Documenti" menu (Alt+D): V opens the sales list,
// F2 a new invoice, and the number typed on behind them lands in the
// invoice's number box; no key reaches the list below nor is dropped.
TEST_P(TypedOnKeys, ANewInvoicesNumberTypedOnBehindTheMenuAndF2ReachesIt) {
  main_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  QTest::keyClick(&main_, Qt::Key_D, Qt::AltModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return QApplication::activePopupWidget() != nullptr; },
                                      "the menu open"));
  const QStringList said = TypedOn({{Qt::Key_V, "v"}, {Qt::Key_F2, ""}, {Qt::Key_5, "5"}, {Qt::Key_7, "7"}},
                                   GetParam(), [] { return ActiveForm() != nullptr; });
  EXPECT_EQ(said, QStringList{});
  documents::form::MOVIFORM* form = ActiveForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QLineEdit*>("CNUMDOC")->text().toStdString(), "57");
  documents::lists::MOVIMENTI* list = nullptr;
  for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
    if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list = l;
  }
  ASSERT_NE(list, nullptr);
  for (const QLineEdit* search : list->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_EQ(search->text().toStdString(), "") << search->objectName().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, TypedOnKeys, ::testing::Values(30, 80, 150, 300),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Every" + std::to_string(info.param) + "ms";
                         });

}  // namespace
