// A clerk alone at the keyboard, from a fresh data folder along the sales
// road, over the real program: every step is keys typed into the focused
// widget (menu mnemonics, function keys, Tab, Return), never a slot called,
// and every record is read back from the tables on disk. The walk stops at
// the first step no key reaches and names it.
//
// The script runs on a thread of its own and hands each key to the GUI
// thread without waiting for it, so that a key opening a modal window does
// not stop the script that has to answer it; it reads the widgets' state
// through short calls that the GUI thread runs wherever it is waiting.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/program_wiring.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "platform/db/dbserver.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "registry/anagrafi.h"
#include "riba/ribafl.h"
#include "shell/startup_sequence.h"
#include "shell/window/program.h"
#include "tables/core/code_seek.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "ui/button_keys.h"

namespace clerk_walk {
namespace {

using testing_support::TempDir;

// Where the walk stopped: the step and what no key reached.
struct Stop {
  std::string what;
};

class Walk {
 public:
  explicit Walk(rt::RecordingSink& sink) : sink_(sink) {}

  // The step now walked, named in a failure.
  void Step(int number, std::string name) {
    step_ = "step " + std::to_string(number) + " " + name;
    if (std::getenv("ZUBO_WALK_TRACE") != nullptr) std::fprintf(stderr, "%s\n", step_.c_str());
  }

  // Runs `fn` on the GUI thread and waits for its result; `fn` must not
  // open a window.
  template <class F>
  auto Ask(F fn) -> decltype(fn()) {
    using R = decltype(fn());
    R result{};
    QMetaObject::invokeMethod(qApp, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
  }
  // Runs `fn` on the GUI thread without waiting: it may open a modal window.
  void Post(std::function<void()> fn) { QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection); }

  // Waits until `condition` holds on the GUI thread; stops the walk with
  // `what` when it never does.
  template <class F>
  void WaitFor(F condition, const std::string& what, int ms = 8000) {
    const bool held = zubo::testwait::WaitFor(
        [&] {
          return Ask([&] {
            Reactivate();
            return static_cast<bool>(condition());
          });
        },
        what, ms);
    if (!held) throw Stop{step_ + ": " + what + Where() + Messages()};
  }
  // The focused widget and its window, for a failure.
  std::string Where() {
    return Ask([] {
      QWidget* w = QApplication::focusWidget();
      std::string windows;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top != Walk::MainWindow()) {
          windows += "\n  open: \"" + top->windowTitle().toStdString() + "\" (" + top->metaObject()->className() + ")";
        }
      }
      if (w == nullptr) return "\n  focus: none" + windows;
      return "\n  focus: " + w->objectName().toStdString() + " in \"" + w->window()->windowTitle().toStdString() +
             "\" (" + w->window()->metaObject()->className() + ")" + windows;
    });
  }
  // Waits until the program is ready for the next key: the GUI thread has
  // run what the keys posted so far queued and what that work queued in
  // turn (a button key's click, the save the click queues), each
  // generation of the marker being posted from the GUI thread behind the
  // work queued there; and a widget holds the keyboard again. A save pass
  // that lets window events run takes the focus off its field until it
  // ends, so the marker alone could be reached while the form is still
  // storing, and a key sent then would reach the form, not what follows
  // (every dialog of the program has a field or a button for the keys; the
  // main window with no list open has none).
  void Settle() {
    auto reached = std::make_shared<std::atomic<bool>>(false);
    Post([reached] { SettleGeneration(reached, kSettleGenerations); });
    if (!zubo::testwait::WaitFor([&reached] { return reached->load(); }, "the GUI thread to run its queue")) {
      throw Stop{step_ + ": the program runs no queued work" + Where()};
    }
    WaitFor(
        [] {
          return qobject_cast<QDialog*>(QApplication::activeWindow()) == nullptr ||
                 QApplication::focusWidget() != nullptr;
        },
        "the active dialog gives no widget the keys after the last one");
  }

  // A key pressed on the focused widget (the active window without one).
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (std::getenv("ZUBO_WALK_TRACE") != nullptr) std::fprintf(stderr, "  key %x on %s\n", key, Focus().c_str());
    Post([key, modifiers] { QTest::keyClick(Target(), static_cast<Qt::Key>(key), modifiers); });
    Settle();
  }
  // Text typed into the focused widget.
  void Type(const QString& text) {
    Post([text] { QTest::keyClicks(Target(), text); });
    Settle();
  }
  // Text typed, then Tab.
  void Field(const QString& text) {
    Type(text);
    Key(Qt::Key_Tab);
  }

  // The focused widget's object name.
  std::string Focus() {
    return Ask([] {
      QWidget* w = QApplication::focusWidget();
      return w == nullptr ? std::string("(none)") : w->objectName().toStdString();
    });
  }
  // Tab until the widget named `name` has the focus; at most `tabs` tabs.
  void TabTo(const char* name, int tabs = 40) {
    for (int i = 0; i < tabs; ++i) {
      if (Focus() == name) return;
      Key(Qt::Key_Tab);
    }
    throw Stop{step_ + ": no Tab reaches " + name + " (the focus is on " + Focus() + ")" + Messages()};
  }

  // A choice among radio buttons: Tab into the group (on its chosen
  // button), then the arrows to `name`, which they choose.
  void ChooseRadio(const char* name) {
    for (int i = 0; i < 40 && !FocusIsRadio(); ++i) Key(Qt::Key_Tab);
    for (const Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left}) {
      for (int i = 0; i < 12 && FocusIsRadio() && Focus() != name; ++i) Key(arrow);
    }
    if (Focus() != name) {
      throw Stop{step_ + ": no Tab and arrow reach " + name + " (the focus is on " + Focus() + ")" + Messages()};
    }
  }
  bool FocusIsRadio() {
    return Ask([] { return qobject_cast<QRadioButton*>(QApplication::focusWidget()) != nullptr; });
  }

  // A menu command by its mnemonics: Alt+`top`, then `item` keys in turn.
  void Menu(int top, std::initializer_list<int> items) {
    Post([top] {
      Reactivate();
      QWidget* main = MainWindow();
      if (main != nullptr) QTest::keyClick(main, static_cast<Qt::Key>(top), Qt::AltModifier);
    });
    if (items.size() == 0) return;  // a command of the bar itself
    WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, "no menu opens on its Alt key");
    for (int item : items) {
      Post([item] {
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, static_cast<Qt::Key>(item));
      });
      Settle();
    }
  }

  // The registry by Alt+N, a new subject card by F2, its name typed.
  void NewSubject(const QString& name) {
    Menu(Qt::Key_N, {});
    WaitFor([] { return FocusIn("registry::ANAGRAFICA"); }, "Alt+N opens no registry");
    Key(Qt::Key_F2);
    WaitFor([] { return FocusIs("CNOME"); }, "F2 opens no subject card on its name");
    Field(name);
  }

  // Esc closes the list window `what`, the last open.
  void Close(const std::string& what) {
    Key(Qt::Key_Escape);
    WaitFor([] { return ActiveSubWindows() == 0; }, "Esc does not close the " + what);
  }
  // "Gestione documento" of the list's current document: F3 opens it, F10
  // the action dialog of class `dialog`, the action `radio` chosen by the
  // arrows, F5 confirms.
  // `amount`, when given, is typed over the amount the dialog proposes.
  void Manage(const std::string& what, const std::string& dialog, const char* radio, const char* amount = nullptr) {
    Key(Qt::Key_F3);
    WaitFor([] { return FocusIn("documents::form::MOVIFORM"); }, "F3 does not open the " + what);
    Key(Qt::Key_F10);
    const std::string cls = "documents::lists::" + dialog;
    WaitFor([&cls] { return FocusIn(cls.c_str()); }, "F10 opens no " + dialog + " on the " + what);
    ChooseRadio(radio);
    if (amount != nullptr) {
      TabTo("CIMPOPAG");
      Type(amount);
    }
    Key(Qt::Key_F5);
  }
  // The form turned into the document whose title has `title`, stored by F5.
  void Converted(const char* title, const std::string& what) {
    WaitFor([title] { return FocusIn("documents::form::MOVIFORM") && WindowTitleHas(title); },
            "F5 does not turn the document into a " + what);
    Key(Qt::Key_F5);
    Key(Qt::Key_F5);
    WaitFor([] { return !FocusIn("documents::form::MOVIFORM"); }, "F5 does not store the " + what);
  }

  // The program's real boxes, from now until the guard ends: the clerk
  // reads each (AnswerBox) and answers it by a key.
  class RealBoxes {
   public:
    explicit RealBoxes(Walk& walk) : walk_(walk) {
      // The real sink watches the keys from the GUI thread.
      boxes_.reset(walk_.Ask([] { return new gui::QtMessageSink; }));
      previous_ = walk_.Ask([this] { return rt::SetMessageSink(boxes_.get()); });
    }
    ~RealBoxes() {
      walk_.Ask([this] { return rt::SetMessageSink(previous_); });
    }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

   private:
    Walk& walk_;
    std::unique_ptr<gui::QtMessageSink> boxes_;
    rt::MessageSink* previous_ = nullptr;
  };
  // Waits for a real box, reads it as a clerk does (the keys typed before
  // are behind), answers it by Return and waits for it to go; its text.
  std::string AnswerBox(const std::string& what) {
    std::string said;
    WaitFor([&said] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box != nullptr) said = box->text().toStdString();
      return box != nullptr && gui::QtMessageSink::TakesKeysNow();
    }, what);
    Key(Qt::Key_Return);
    WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr; },
            "Return does not close the box \"" + said + "\"");
    return said;
  }

  // Closes whatever modal window the walk left open, the innermost first,
  // so that the program below can end.
  void CloseAll() {
    static_cast<void>(zubo::testwait::WaitFor(
        [this] {
          return Ask([] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
              popup->close();
              return false;
            }
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
              QMetaObject::invokeMethod(
                  d, [d = QPointer<QDialog>(d)] { if (d) d->done(QDialog::Rejected); }, Qt::QueuedConnection);
              return false;
            }
            return true;
          });
        },
        "the windows the walk left open to close"));
  }

  // The messages shown so far, for a failure.
  std::string Messages() {
    return Ask([this] {
      std::ostringstream out;
      for (const auto& e : sink_.Entries()) out << "\n  message: " << e.text;
      return out.str();
    });
  }
  rt::RecordingSink& Sink() { return sink_; }
  // A file whose name ends in `ending` was shown in the viewer (call on the
  // GUI thread).
  bool Viewed(const std::string& ending) const {
    for (const auto& e : sink_.Entries()) {
      if (e.event == rt::RecordingSink::Event::Viewer && e.text.size() >= ending.size() &&
          e.text.compare(e.text.size() - ending.size(), ending.size(), ending) == 0) {
        viewed_ = e.text;
        return true;
      }
    }
    return false;
  }
  const std::string& LastViewed() const { return viewed_; }
  // A message shown so far contains `text` (call on the GUI thread).
  bool Said(const std::string& text) const {
    for (const auto& e : sink_.Entries()) {
      if (e.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  static QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(w) != nullptr && w->isVisible()) return w;
    }
    return nullptr;
  }
  static QWidget* Target() {
    // An open menu holds the keyboard.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    Reactivate();
    if (QWidget* w = QApplication::focusWidget()) return w;
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return MainWindow();
  }
  static void Reactivate() {
    if (QApplication::activeWindow() == nullptr) {
      // A desktop's window manager hands the activation back to the window
      // that was active before the one that closed; the offscreen platform
      // leaves none.
      QWidget* top = QApplication::activeModalWidget();
      for (auto it = Activated().rbegin(); top == nullptr && it != Activated().rend(); ++it) {
        if (!it->isNull() && (*it)->isVisible()) top = *it;
      }
      if (top == nullptr) top = MainWindow();
      if (top != nullptr) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
      }
    }
  }
  // The windows in the order they were last activated, the latest last.
  static std::vector<QPointer<QWidget>>& Activated() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
  }
  static bool FocusIs(const char* name) {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr && w->objectName() == name;
  }
  static QString FocusText() {
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit == nullptr ? QString() : edit->text();
  }
  // A button of the active modal window is enabled.
  static bool Enabled(const char* name) {
    QWidget* w = QApplication::activeModalWidget();
    auto* b = w == nullptr ? nullptr : w->findChild<QAbstractButton*>(name);
    return b != nullptr && b->isEnabled();
  }
  // The focus is inside the window of class `className`.
  static bool FocusIn(const char* className) {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
      if (w->inherits(className)) return true;
    }
    return false;
  }
  // The title of the window holding the focus contains `text`.
  static bool WindowTitleHas(const char* text) {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr && w->window()->windowTitle().contains(text);
  }
  // The rows of the focused table.
  static int ListRows() {
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    return view == nullptr || view->model() == nullptr ? -1 : view->model()->rowCount();
  }
  // Presses the key the tooltip of the button `name` of the focused window
  // names, as a clerk reads it there.
  void Press(const char* name) {
    const int n = Ask([name] {
      QWidget* w = QApplication::focusWidget();
      auto* b = w == nullptr ? nullptr : w->window()->findChild<QPushButton*>(name);
      return b == nullptr ? 0 : ui::NamedKey(b->toolTip());
    });
    if (n == 0) throw Stop{step_ + ": the button " + name + " names no key" + Where() + Messages()};
    if (n > 12) {
      Key(Qt::Key_F1 + n - 13, Qt::ShiftModifier);
    } else {
      Key(Qt::Key_F1 + n - 1);
    }
  }
  // The windows open in the main window's area.
  static int ActiveSubWindows() {
    QWidget* main = MainWindow();
    auto* area = main == nullptr ? nullptr : main->findChild<QMdiArea*>();
    return area == nullptr ? -1 : static_cast<int>(area->subWindowList().size());
  }
  // The active modal dialog's title, "" when none.
  std::string ModalTitle() {
    return Ask([] {
      QWidget* w = QApplication::activeModalWidget();
      return w == nullptr ? std::string() : w->windowTitle().toStdString();
    });
  }

 private:
  static constexpr int kSettleGenerations = 2;
  static void SettleGeneration(std::shared_ptr<std::atomic<bool>> reached, int left) {
    if (left == 0) {
      reached->store(true);
      return;
    }
    QMetaObject::invokeMethod(
        qApp, [reached, left] { SettleGeneration(reached, left - 1); }, Qt::QueuedConnection);
  }

  rt::RecordingSink& sink_;
  std::string step_;
  mutable std::string viewed_;
};

// A table of the data folder opened afresh, read-only.
class OnDisk {
 public:
  OnDisk(const std::string& folder, std::string_view name) { open_ = table_.OpenIn(folder, name, true, true); }
  bool IsOpen() const { return open_; }
  db::DbServer& operator*() { return table_; }
  db::DbServer* operator->() { return &table_; }

 private:
  db::DbServer table_;
  bool open_ = false;
};

// Keeps the order in which windows were activated, as a window manager
// does, so that the walk can hand the activation back as one would.
class ActivationOrder : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) {
        auto& order = Walk::Activated();
        order.erase(std::remove(order.begin(), order.end(), QPointer<QWidget>(w)), order.end());
        order.emplace_back(w);
      }
    }
    return false;
  }
};

// The program starts on the fresh folders itself: no log-in beforehand.
class ClerkWalk : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    qApp->installEventFilter(&activations_);
  }
  void TearDown() override {
    qApp->removeEventFilter(&activations_);
    Walk::Activated().clear();
    FreshDataFolderTest::TearDown();
  }

  ActivationOrder activations_;
  TempDir runtime_;
};

TEST_F(ClerkWalk, FromAFreshDataFolderAlongTheSalesRoad) {
  Walk walk(sink_);
  std::atomic<bool> done{false};
  std::string stopped;
  const std::string dataFolder = data_.path();
  const std::string exportFolder = dataFolder + "export/";

  std::thread script([&] {
    try {
      walk.Step(1, "fresh data folder");
      walk.WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, "no first-start window");
      // The administrator's password, twice.
      walk.Field("Primo-1");
      walk.Type("Primo-1");
      walk.Key(Qt::Key_Return);
      // The login offers the only operator; the password, then Return.
      walk.WaitFor([&] { return QApplication::activeModalWidget() != nullptr &&
                                QApplication::focusWidget() != nullptr; }, "no login window");
      walk.Type("Primo-1");
      walk.Key(Qt::Key_Return);

      walk.Step(2, "company");
      walk.WaitFor([] {
        QWidget* w = QApplication::activeModalWidget();
        return w != nullptr && w->findChild<QLineEdit*>() != nullptr && w->windowTitle().contains("zienda");
      }, "the company identity is not asked");
      walk.Field("Rossi Srl");
      walk.Field("");  // the country stays IT
      walk.Type("01234567897");
      walk.Key(Qt::Key_Return);
      walk.WaitFor([] { return Walk::MainWindow() != nullptr && QApplication::activeModalWidget() == nullptr; },
                   "the main window does not open");
      // The start-up checks say how invoices get their due dates.
      walk.WaitFor([&walk] { return walk.Said("si creano col tasto F8 (\"Crea scadenze\")"); },
                   "the start-up checks do not say how due dates are made");
      // The firm's preferences: its SIA code for the bank-receipt flows,
      // automatic due dates; the export folder is left as a fresh
      // installation has it (empty).
      walk.Menu(Qt::Key_Z, {Qt::Key_P});
      walk.WaitFor([] { return Walk::FocusIn("settings::PREFERENZE"); }, "Servizi > Preferenze does not open");
      walk.TabTo("CSIAU", 80);
      walk.Type("A1B2C");
      walk.Key(Qt::Key_PageUp, Qt::ControlModifier);
      walk.TabTo("CBAUTOSCA", 80);
      walk.Key(Qt::Key_Space);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("settings::PREFERENZE"); }, "F5 does not store the preferences");

      walk.Step(3, "VAT codes");
      walk.Menu(Qt::Key_T, {Qt::Key_I});
      walk.WaitFor([] { return Walk::FocusIs("CCOD_IVA"); }, "Tabelle > Aliquote IVA does not open on its code");
      walk.Field("22");
      walk.Field("iva ordinaria 22%");
      walk.Type("22");
      walk.Key(Qt::Key_Return);
      walk.WaitFor([] { return Walk::FocusIs("CCOD_IVA") && Walk::FocusText().isEmpty(); },
                   "Return in the rate does not store the code");
      walk.Close("VAT codes");

      walk.Step(4, "payment term");
      walk.Menu(Qt::Key_T, {Qt::Key_P});
      walk.WaitFor([] { return Walk::ActiveSubWindows() == 1; }, "Tabelle > Pagamenti does not open");
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIs("CPAGAMENTO"); }, "F2 opens no payment term on its description");
      walk.Field("RIBA 30 GG");
      walk.TabTo("CRIBA");
      walk.Key(Qt::Key_Space);
      walk.TabTo("CS01");
      walk.Type("30");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, "F5 does not store the payment term");
      walk.Close("payment terms");

      walk.Step(5, "customer with its bank");
      walk.NewSubject("Bianchi Srl");
      walk.TabTo("CPIVA");
      walk.Field("07654321095");
      walk.TabTo("CRAGSOC");
      walk.Field("Bianchi Forniture Srl");
      walk.Field("Via Roma 1");
      walk.Field("20100");
      walk.Field("Milano");
      walk.Field("MI");
      walk.TabTo("CBT1");
      walk.Key(Qt::Key_Space);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return Walk::Enabled("INFO"); }, "F5 does not store the customer (its conditions stay closed)");
      // The conditions of the subject: its button reached by Tab and Space.
      walk.TabTo("INFO", 60);
      walk.Key(Qt::Key_Space);
      walk.WaitFor([] { return Walk::FocusIn("pricing::ANAECO"); }, "Space on the conditions' button opens nothing");
      walk.TabTo("CCBPAGAMENTO");
      walk.Type("RIBA 30 GG");
      walk.TabTo("CIBAN1");
      for (const char* box : {"IT60", "X054", "2811", "1010", "0000", "0123", "456"}) walk.Type(box);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("pricing::ANAECO"); }, "F5 does not store the customer's conditions");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("registry::ANAGRAFICAFORM"); },
                   "F5 does not close the stored customer's card");
      walk.Key(Qt::Key_Escape);
      walk.WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, "Esc does not close the registry");

      walk.Step(6, "item");
      walk.Menu(Qt::Key_A, {Qt::Key_I});
      walk.WaitFor([] { return Walk::FocusIn("items::ITEM"); }, "Archivi > Articoli does not open");
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIn("items::ITEMFORMG"); }, "F2 opens no item card");
      walk.TabTo("CDESCRIZ");
      walk.Field("vite m6");
      walk.TabTo("CCBIVA");
      walk.Type("IVA");
      walk.TabTo("CLISTINO1");
      // Tab commits the price before F5 (F5 in the price field itself still
      // loses it: left to the field's own mending).
      walk.Field("10");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("items::ITEMFORMG"); }, "F5 does not store the item");
      walk.Close("items");

      walk.Step(7, "purchase DDT");
      // Its supplier first, from the registry as the customer was.
      walk.NewSubject("Verdi Spa");
      walk.TabTo("CPIVA");
      walk.Field("01122334459");
      walk.TabTo("CBT2");
      walk.Key(Qt::Key_Space);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return Walk::Enabled("INFO"); }, "F5 does not store the supplier");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("registry::ANAGRAFICAFORM"); }, "F5 does not close the supplier's card");
      walk.Key(Qt::Key_Escape);
      walk.WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, "Esc does not close the registry");
      // The purchases' list, its DDT page, a new document.
      walk.Menu(Qt::Key_D, {Qt::Key_A});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Acquisti does not open");
      walk.Key(Qt::Key_PageUp, Qt::ControlModifier);
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM"); }, "F2 opens no purchase DDT");
      walk.WaitFor([] { return Walk::WindowTitleHas("Trasporto"); },
                   "Ctrl+PgUp does not reach the DDT page: F2 opened \"" + walk.Ask([] {
                     QWidget* w = QApplication::focusWidget();
                     return w == nullptr ? std::string() : w->window()->windowTitle().toStdString();
                   }) + "\"");
      // The supplier's number and the date of its document.
      walk.Type("55");
      walk.TabTo("CDATADOC");
      walk.Type(QDate::currentDate().toString("ddMMyyyy"));
      walk.TabTo("CCBNOME");
      walk.Field("VERDI");
      walk.TabTo("CCODICE");
      // Six screws, a row each, as a scanner enters them.
      for (int i = 0; i < 6; ++i) {
        walk.Type("1");
        walk.Key(Qt::Key_Return);
      }
      walk.Key(Qt::Key_F5);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM"); }, "F5 does not store the purchase DDT");
      walk.Close("purchases");

      walk.Step(8, "order");
      walk.Menu(Qt::Key_D, {Qt::Key_V});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Vendite does not open");
      walk.Key(Qt::Key_PageUp, Qt::ControlModifier);
      walk.Key(Qt::Key_PageUp, Qt::ControlModifier);
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM"); }, "F2 opens no sales order");
      walk.WaitFor([] { return Walk::WindowTitleHas("Ordin"); }, "Ctrl+PgUp does not reach the orders' page");
      walk.TabTo("CCBNOME");
      walk.Field("BIANCHI");
      walk.TabTo("CCODICE");
      for (int i = 0; i < 3; ++i) {
        walk.Type("1");
        walk.Key(Qt::Key_Return);
      }
      walk.Key(Qt::Key_F5);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM"); }, "F5 does not store the order");

      walk.Step(9, "DDT from the order");
      // The order received from its "Gestione documento", which closes it.
      walk.Manage("order", "GESTORDINI", "RB_EMISSIONE");
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM") && QApplication::activeModalWidget() == nullptr; },
                   "F5 does not confirm the order");
      // Then fulfilled into a DDT over the same rows, stored by F5.
      walk.Manage("received order", "GESTORDINI", "RB_EVADDT");
      walk.Converted("Trasporto", "DDT");

      walk.Step(10, "invoice from the DDT");
      walk.Key(Qt::Key_PageDown, Qt::ControlModifier);
      walk.Manage("DDT on the DDT page after Ctrl+PgDown", "GESTDDTFATTV", "RB_FATTURA");
      walk.Converted("Fattura", "invoice");

      walk.Step(11, "preview");
      // The invoices' page, the invoice's management, F7 shows it.
      walk.Key(Qt::Key_PageDown, Qt::ControlModifier);
      walk.Key(Qt::Key_F3);
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM") && Walk::WindowTitleHas("Fattura"); },
                   "Ctrl+PgDown and F3 do not open the invoice");
      walk.Key(Qt::Key_F10);
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::GESTDDTFATTV"); }, "F10 opens no invoice management");
      walk.Key(Qt::Key_F7);
      walk.WaitFor([&walk] { return walk.Viewed(".pdf"); }, "F7 shows no preview of the invoice");
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM"); }, "the invoice is not back after its preview");
      walk.Key(Qt::Key_F4);
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM"); }, "F4 does not leave the invoice");
      walk.Close("sales");

      walk.Step(12, "due dates");
      // The agenda lists the invoice's due date.
      walk.Menu(Qt::Key_S, {});
      walk.WaitFor([] { return Walk::FocusIn("duedates::AGENDA"); }, "Alt+S opens no agenda");
      walk.WaitFor([] { return Walk::FocusIs("LIST") && Walk::ListRows() == 1; }, "the agenda lists no due date");
      walk.Key(Qt::Key_Escape);

      walk.Step(13, "Ri.Ba. flow");
      // What a flow needs first: the firm's bank.
      walk.Menu(Qt::Key_T, {Qt::Key_B});
      walk.WaitFor([] { return Walk::FocusIn("tables::BANC"); }, "Tabelle > Banche does not open");
      walk.Key(Qt::Key_PageDown, Qt::ControlModifier);
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIn("tables::BANCFORM"); }, "F2 on \"Tutte\" opens no new bank");
      walk.TabTo("CABI");
      walk.Type("05428");
      walk.TabTo("CCAB");
      walk.Type("11101");
      walk.TabTo("CDES");
      walk.Type("Banca Lombarda");
      walk.TabTo("CAGENZIA");
      walk.Type("Milano 1");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return Walk::FocusIn("tables::BANC") && !Walk::FocusIn("tables::BANCFORM"); },
                   "F5 does not store the bank");
      walk.Press("METTILEVA");
      walk.WaitFor([] { return Walk::FocusIn("tables::BANCFORM"); }, "the key of \"Aggiungi alle banche Aziendali\" opens nothing");
      walk.TabTo("CIBAN1");
      for (const char* box : {"IT60", "X054", "2811", "1010", "0000", "0123", "456"}) walk.Type(box);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("tables::BANCFORM"); }, "F5 does not store the firm's bank");
      walk.Close("banks");
      // The agenda, the menu of the due date, its balances.
      walk.Menu(Qt::Key_S, {});
      walk.WaitFor([] { return Walk::FocusIs("LIST") && Walk::ListRows() == 1; }, "Alt+S opens no agenda");
      walk.Key(Qt::Key_F10, Qt::ShiftModifier);
      walk.WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, "Shift+F10 opens no menu of the due date");
      walk.Key(Qt::Key_S);
      walk.WaitFor([] { return Walk::FocusIn("duedates::reports::SALDIAGE"); }, "\"Saldi\" opens no balances");
      walk.ChooseRadio("RB_ATT");
      walk.Press("RIBA");
      walk.WaitFor([] { return Walk::FocusIn("riba::RIFLUX"); }, "the key of \"Ricevute Bancarie\" opens no flows");
      walk.Press("NUOVO");
      walk.WaitFor([] { return Walk::FocusIn("riba::RIBA"); }, "the key of \"Nuovo flusso\" opens no selection");
      walk.TabTo("CDES");
      walk.Type("RIBA DICEMBRE");
      // No export folder yet: the data folder's own is offered, and
      // accepted by Return (the question's default).
      walk.Press("FLUSSO");
      walk.WaitFor([] { return !Walk::FocusIn("riba::RIBA"); }, "the key of \"Flusso\" does not issue the flow");
      walk.WaitFor([&walk, &exportFolder] { return walk.Said("esportato nel file:\r" + exportFolder + "RIBA DICEMBRE.cbi"); },
                   "the flow's closing message names no file with its folder");
      walk.WaitFor([&walk] { return walk.Said("La cartella di esportazione dati non è impostata (Servizi > Preferenze"); },
                   "the flow does not say that no export folder is set");

      walk.Step(14, "payment");
      // Everything the flow opened is left by Esc, back to the main window.
      for (int i = 0; i < 4 && walk.Ask([] {
                        Walk::Reactivate();
                        return Walk::FocusIn("QDialog");
                      });
           ++i) {
        walk.Key(Qt::Key_Escape);
      }
      walk.Close("agenda");
      walk.Menu(Qt::Key_D, {Qt::Key_V});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Vendite does not open");
      // Its receipts are all at the bank: "Incasso" proposes nothing, and
      // the clerk types the whole.
      walk.Manage("invoice on the invoices' page", "GESTDDTFATTV", "RB_PAGA", "36,60");
      walk.WaitFor([] { return !Walk::FocusIn("documents::lists::GESTDDTFATTV") && !Walk::FocusIn("documents::form::MOVIFORM"); },
                   "F5 does not register the invoice's payment");

      walk.Close("sales");

      // Due dates are made by F8 from now on: the next invoice is saved
      // without them into an agenda that holds the first one's.
      walk.Menu(Qt::Key_Z, {Qt::Key_P});
      walk.WaitFor([] { return Walk::FocusIn("settings::PREFERENZE"); }, "Servizi > Preferenze does not open");
      walk.Key(Qt::Key_PageUp, Qt::ControlModifier);
      walk.TabTo("CBAUTOSCA", 80);
      walk.Key(Qt::Key_Space);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("settings::PREFERENZE"); }, "F5 does not store the preferences");
      walk.WaitFor([] { return !shell::Glob().settings.scadenze; }, "Space does not take \"Scadenze automatiche\" off");
      // Counted on the GUI thread.
      const auto dueDateHints = [&walk] {
        int n = 0;
        for (const auto& e : walk.Sink().Entries()) n += e.text.rfind("Le scadenze delle fatture non sono create", 0) == 0;
        return n;
      };
      const int hintsBefore = walk.Ask(dueDateHints);

      walk.Step(15, "new invoice for a customer with earlier sales");
      // Choosing the customer copies its last sale (the DDT of step 9);
      // leaving the customer box again copies nothing more.
      walk.Menu(Qt::Key_D, {Qt::Key_V});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Vendite does not open");
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM") && Walk::WindowTitleHas("Fattura"); },
                   "F2 on the invoices' page opens no new invoice");
      walk.TabTo("CCBNOME");
      walk.Field("BIANCHI");
      walk.WaitFor([&walk] { return walk.Said("Sono state copiate le righe dell'ultima vendita"); },
                   "the customer's last sale is not copied");
      for (int i = 0; i < 10 && walk.Focus() != "CCBNOME"; ++i) walk.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      walk.Key(Qt::Key_Tab);
      walk.WaitFor([] { return !Walk::FocusIs("CCBNOME"); }, "Tab does not leave the customer box");
      walk.WaitFor([] {
        auto* number = qobject_cast<QLineEdit*>(QApplication::focusWidget() == nullptr ? nullptr
                          : QApplication::focusWidget()->window()->findChild<QLineEdit*>("CNUMDOC"));
        return number != nullptr && number->text().trimmed() == "2";
      }, "the invoice does not show the number its first save gave");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM"); }, "F5 does not store the new invoice");
      walk.WaitFor([&] { return dueDateHints() == hintsBefore + 1; },
                   "the invoice saved without due dates into an agenda that holds some says nothing of F8");
      walk.Close("sales");

      walk.Step(16, "F8 on the stored invoice, its boxes real");
      // The key the hint names saves the invoice, which ends its form, and
      // says in a box over it which due dates it made: the clerk reads the
      // box and closes it by Return, the form goes after it.
      walk.Menu(Qt::Key_D, {Qt::Key_V});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Vendite does not open");
      walk.Key(Qt::Key_End, Qt::ControlModifier);
      walk.Key(Qt::Key_F3);
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM") && Walk::WindowTitleHas("Fattura"); },
                   "F3 does not open the new invoice");
      {
        const Walk::RealBoxes boxes(walk);
        walk.Key(Qt::Key_F8);
        const std::string said = walk.AnswerBox("F8 shows no box of the due dates it made");
        walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM") && QApplication::activeModalWidget() == nullptr; },
                     "the invoice does not close after its due dates' box");
        if (said.rfind("Scadenze del documento n° 2/", 0) != 0) throw Stop{"step 16: F8 said \"" + said + "\""};
      }
      walk.Close("sales");

      walk.Step(17, "credit note with rows removed, its boxes real");
      walk.Menu(Qt::Key_D, {Qt::Key_V});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Vendite does not open");
      // F10 on the stored invoice, the conversion and its save, the
      // removals' questions: every box a real one over the form.
      std::optional<Walk::RealBoxes> creditBoxes(std::in_place, walk);
      // The new invoice, the last of its page, is not paid yet: its
      // "Gestione documento" makes a credit note over its three rows; two are removed by F6 (the question's default taken),
      // the one left is given back by F5.
      walk.Key(Qt::Key_End, Qt::ControlModifier);
      walk.Manage("new invoice at the end of its page", "GESTDDTFATTV", "RB_FATTURA");
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM") && Walk::WindowTitleHas("Nota di"); },
                   "F5 does not turn the invoice into a credit note");
      walk.TabTo("MOVIDETAIL", 60);
      walk.WaitFor([] { return Walk::ListRows() == 3; }, "the credit note does not show the invoice's three rows");
      for (int left : {2, 1}) {
        walk.Key(Qt::Key_Up);
        walk.Key(Qt::Key_F6);
        const std::string asked = walk.AnswerBox("F6 asks nothing before taking the row out of the credit note");
        if (asked.find("La voce sarà tolta dalla Nota di Credito e resterà nella fattura") == std::string::npos) {
          throw Stop{"step 17: F6 asked \"" + asked + "\""};
        }
        walk.WaitFor([left] { return Walk::ListRows() == left; }, "F6 does not take the row out of the credit note");
      }
      walk.Key(Qt::Key_F5);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM") && QApplication::activeModalWidget() == nullptr; },
                   "F5 does not store the credit note");
      creditBoxes.reset();
      walk.Close("sales");

      walk.Step(18, "PA invoice beside an invoice of the same number");
      // A public administration customer: its e-invoice channel "P.A." and
      // office code in its conditions.
      walk.NewSubject("Comune di Valdesempio");
      walk.TabTo("CBT1");
      walk.Key(Qt::Key_Space);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return Walk::Enabled("INFO"); }, "F5 does not store the public administration");
      walk.TabTo("INFO", 60);
      walk.Key(Qt::Key_Space);
      walk.WaitFor([] { return Walk::FocusIn("pricing::ANAECO"); }, "Space on the conditions' button opens nothing");
      walk.TabTo("CBFATTEL");
      walk.Type("P");
      walk.TabTo("CODAZIENDA");
      walk.Type("UFABC1");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("pricing::ANAECO"); }, "F5 does not store the conditions");
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("registry::ANAGRAFICAFORM"); }, "F5 does not close the card");
      walk.Key(Qt::Key_Escape);
      walk.WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, "Esc does not close the registry");
      // Its first invoice takes number 1 of its own section; leaving its
      // number box finds no other invoice of that number.
      walk.Menu(Qt::Key_D, {Qt::Key_V});
      walk.WaitFor([] { return Walk::FocusIn("documents::lists::MOVIMENTI"); }, "Documenti > Vendite does not open");
      walk.Key(Qt::Key_F2);
      walk.WaitFor([] { return Walk::FocusIn("documents::form::MOVIFORM") && Walk::WindowTitleHas("Fattura"); },
                   "F2 on the invoices' page opens no new invoice");
      walk.TabTo("CCBNOME");
      walk.Field("COMUNE");
      walk.TabTo("CCODICE");
      walk.Type("1");
      walk.Key(Qt::Key_Return);
      for (int i = 0; i < 20 && walk.Focus() != "CNUMDOC"; ++i) walk.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      walk.Key(Qt::Key_Tab);
      walk.WaitFor([] { return !Walk::FocusIs("CNUMDOC"); }, "Tab does not leave the number box");
      walk.Settle();
      if (walk.Ask([&walk] { return walk.Said("Documenti già registrati"); })) {
        throw Stop{"step 18: the PA invoice 1-P is said to repeat invoice 1 of the other section" + walk.Messages()};
      }
      walk.Key(Qt::Key_F5);
      walk.Key(Qt::Key_F5);
      walk.WaitFor([] { return !Walk::FocusIn("documents::form::MOVIFORM"); }, "F5 does not store the PA invoice");
      walk.Close("sales");
    } catch (const Stop& s) {
      stopped = s.what;
      walk.CloseAll();
    }
    done = true;
  });

  shell::StartupContext context;
  context.args = {"--program-folder", program_.path(), "--data-folder", dataFolder};
  context.executableFolder = shell::ExecutableFolder();
  context.runtimeFolder = QString::fromStdString(runtime_.path());
  shell::QtStartupUi ui;
  shell::Startup startup;
  shell::BuildStartup(startup, ui, context);
  const bool started = startup.Run();
  if (started) ui.Finish();
  EXPECT_TRUE(zubo::testwait::WaitFor([&done] { return done.load(); }, "the walk to end", 900000));
  script.join();
  // Whatever the walk left open is closed before the program ends.
  while (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    d->done(QDialog::Rejected);
    if (!zubo::testwait::WaitFor([d] { return QApplication::activeModalWidget() != d; }, "the left window to close")) {
      break;
    }
  }
  if (!stopped.empty()) ADD_FAILURE() << stopped;
  ASSERT_TRUE(started) << startup.EndedAt();

  // Every refusal, warning and question met on the way names what mends it
  // or what the answer does: the field as captioned, the menu path of this
  // menu bar, the key. A box missing from this table fails the walk until
  // its mend is written here.
  {
    using Event = rt::RecordingSink::Event;
    struct Mend {
      const char* box;    // how the box begins
      const char* names;  // the mend it must name
    };
    const Mend mends[] = {
        {"Per il corretto funzionamento del programma", "(Servizi > Preferenze > Contabilità)"},
        {"Per il corretto funzionamento del programma", "'Tabelle > Piano dei Conti'"},
        {"Per il corretto funzionamento del programma", "col tasto F8 (\"Crea scadenze\")"},
        {"Le scadenze delle fatture non sono create", "col tasto F8 (\"Crea scadenze\")"},
        {"Il mastro Clienti non è stato ancora definito", "Servizi > Preferenze > Contabilità, \"Mastro Clienti\""},
        {"Il mastro Fornitori non è stato ancora definito",
         "Servizi > Preferenze > Contabilità, \"Mastro Fornitori\""},
        {"L'IBAN indica la banca", "Con il pulsante \"...\" (Seleziona banca)"},
        {"Non è stato selezionato alcun 'Conto'", "nel campo \"Piano dei Conti\" della scheda della banca"},
        {"La cartella di esportazione dati non è impostata", "Servizi > Preferenze > Varie, \"Cartella esportazione dati\""},
        {"La voce sarà tolta dalla Nota di Credito", "resterà nella fattura d'origine"},
        {"La scadenza del ", "la banca la incasserà comunque, se la Ri.Ba. non viene richiamata"},
        {"€ 36,60 dei pagamenti del documento non riducono nessuna scadenza", "vanno restituiti al cliente"},
    };
    for (const auto& e : sink_.Entries()) {
      if (e.event != Event::Error && e.event != Event::Warning && e.event != Event::Question &&
          e.event != Event::YesNoCancel) {
        continue;
      }
      bool known = false;
      for (const Mend& m : mends) {
        if (e.text.rfind(m.box, 0) != 0) continue;
        known = true;
        EXPECT_NE(e.text.find(m.names), std::string::npos) << "the box does not name " << m.names << ":\n" << e.text;
      }
      EXPECT_TRUE(known) << "a box the walk does not know (add it with its mend):\n" << e.text;
    }
  }

  // Step 2 read back: the company identity of the data folder.
  ini::IniFile shared(dataFolder + "zubo.ini");
  EXPECT_EQ(shared.GetString("Azienda", "RagSoc"), "Rossi Srl");
  EXPECT_EQ(shared.GetString("Azienda", "PIva"), "IT01234567897");

  // Step 3 read back: the VAT code.
  {
    tables::IVA iva({}, true, true);
    ASSERT_TRUE(iva.IsOpen());
    ASSERT_TRUE(tables::SeekExact(iva, "COD_IVA", "22")) << "the VAT code 22 is not stored";
    EXPECT_EQ(rt::RTrim(iva.DESCRIZ()), "IVA ORDINARIA 22%");
    EXPECT_DOUBLE_EQ(iva.ALIQUOTA(), 22);
  }
  // Step 4 read back: the payment term.
  {
    tables::PAGAMEN pag({}, true, true);
    ASSERT_TRUE(pag.IsOpen());
    pag.GoTop();
    ASSERT_FALSE(pag.Eof()) << "no payment term stored";
    EXPECT_EQ(rt::RTrim(pag.PAGAMENTO()), "RIBA 30 GG");
    EXPECT_TRUE(pag.RIBA());
    EXPECT_EQ(rt::AllTrim(pag.S(1)), "30");
  }

  // Step 5 read back: the customer, its payment term and its bank.
  {
    registry::ANAGRAFI subject({}, true, true);
    ASSERT_TRUE(subject.IsOpen());
    ASSERT_TRUE(tables::SeekExact(subject, "NOME", "BIANCHI SRL")) << "the customer is not stored";
    EXPECT_EQ(subject.T1(), "X");
    EXPECT_EQ(rt::AllTrim(subject.PIVA()), "07654321095");
    EXPECT_EQ(rt::RTrim(subject.Text("CITTA")), "Milano");
    EXPECT_EQ(rt::AllTrim(subject.CODPAG()), "1");
    EXPECT_EQ(rt::RTrim(subject.IBAN()), "IT60X0542811101000000123456");
    EXPECT_EQ(rt::RTrim(subject.Text("BANKABI")), "05428");
    EXPECT_EQ(rt::RTrim(subject.Text("BANKCAB")), "11101");
  }

  // Step 6 read back: the item with its VAT code and price.
  {
    items::ITEMS item({}, true, true);
    ASSERT_TRUE(item.IsOpen());
    item.GoTop();
    ASSERT_FALSE(item.Eof()) << "no item stored";
    EXPECT_EQ(rt::RTrim(item.DESCRIZ()), "VITE M6");
    EXPECT_EQ(rt::AllTrim(item.COD_IVA()), "22");
    EXPECT_DOUBLE_EQ(item.LISTINO1(), 10);
  }

  // Step 7 read back: the purchase DDT of the supplier.
  // Steps 8 to 10 and 14 to 17 read back: the customer's order fulfilled
  // into a DDT, the DDT invoiced, the invoice paid; the new invoice holds
  // the last sale copied once, with the number and date its first save
  // gave, and keeps its three lines when the credit note made from it
  // holds the one row kept; the PA invoice is number 1 of its own section.
  // Six screws bought, three sold through the chain, three sold again, one
  // taken back, one sold to the public administration.
  const std::string year = std::to_string(rt::Date::Today().Year());
  {
    documents::MOVIDOC doc({}, true, true);
    ASSERT_TRUE(doc.IsOpen());
    documents::GIORMAG lines({}, true, true);
    ASSERT_TRUE(lines.IsOpen());
    std::string purchase;
    std::string pa;
    std::map<std::string, std::string> sales;  // class, side, kind and number -> state and print state
    std::map<std::string, double> held;        // class, side, kind and number -> quantity of its lines
    std::map<std::string, int> rows;           // class, side, kind and number -> its lines
    for (doc.GoTop(); !doc.Eof(); doc.Skip(1)) {
      const std::string causale = doc.Text("CAUSALE");
      const char kind = causale.size() > 2 ? causale[2] : ' ';
      if (rt::RTrim(doc.NOME()) == "VERDI SPA") purchase += std::string(1, kind) + rt::AllTrim(doc.NUMDOC());
      if (rt::RTrim(doc.NOME()) == "COMUNE DI VALDESEMPIO") pa += rt::Left(causale, 3) + rt::AllTrim(doc.NUMDOC());
      if (rt::RTrim(doc.NOME()) != "BIANCHI SRL") continue;
      const std::string key = rt::Left(causale, 3) + rt::AllTrim(doc.NUMDOC());
      sales[key] = doc.Text("STATO") + doc.Text("ST2");
      if (key == "BVF2") { EXPECT_EQ(doc.DATADOC(), rt::Date::Today()) << "the new invoice is stored without its date"; }
      if (!lines.SelectDocument(rt::Left(causale, 3), doc.NUMPROT())) continue;
      for (; !lines.Eof(); lines.Skip(1)) {
        ++rows[key];
        held[key] += lines.QTA();
      }
    }
    EXPECT_EQ(purchase, "D55") << "the purchase DDT is not stored";
    EXPECT_EQ(pa, "BVF1-P") << "the PA invoice is not stored as number 1 of its section";
    EXPECT_EQ(sales["BVO1"], "V ");
    EXPECT_EQ(sales["BVD1"], "V ");
    EXPECT_EQ(rt::Right(sales["BVF1"], 1), "P") << "the invoice is not paid";
    EXPECT_EQ(sales.count("PVF1"), 1u) << "the invoice's payment is not stored";
    EXPECT_EQ(rows, (std::map<std::string, int>{{"BVD1", 3}, {"BVF1", 3}, {"BVF2", 3}, {"BVN1", 1}, {"BVO1", 3}}))
        << "documents and their lines (the credit note keeps one row, the new invoice copies the last sale once)";
    EXPECT_DOUBLE_EQ(held["BVN1"], 1);
    items::ITEMS item({}, true, true);
    item.GoTop();
    EXPECT_DOUBLE_EQ(item.GIACENZA(), 0);
    EXPECT_DOUBLE_EQ(item.QTA_VEND(), 6);
  }

  // Step 11 read back: the invoice's PDF shown.
  {
    std::ifstream pdf(walk.LastViewed(), std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF") << "no PDF at " << walk.LastViewed();
  }
  // Steps 12 to 14 read back: the invoice's one bank receipt, presented in
  // the flow stored in the register and written to the export folder; the
  // invoice's payment leaves it at the bank (the default answer), which
  // collects it.
  {
    duedates::TODO todo({}, true, true);
    ASSERT_TRUE(todo.IsOpen());
    std::map<std::string, int> receipts;  // the invoice number as the receipt reads it
    for (todo.GoTop(); !todo.Eof(); todo.Skip(1)) {
      const std::string number = rt::AllTrim(todo.NDOC());
      ++receipts[number];
      EXPECT_EQ(rt::RTrim(todo.CAT()), "Ri.Ba.");
      EXPECT_EQ(rt::RTrim(todo.SOGGETTO()), "BIANCHI SRL");
      // The new invoice's own is what its credit note of one row leaves.
      EXPECT_DOUBLE_EQ(todo.IMPORTO(), number == "1/" + year ? 36.6 : 24.4) << number;
      // The first presented in the flow and left there by the invoice's
      // payment; the new invoice's open.
      EXPECT_EQ(rt::AllTrim(todo.Text("NFLUP")).empty(), number != "1/" + year) << number;
      EXPECT_EQ(rt::AllTrim(todo.Text("OK")), "A") << number;
    }
    EXPECT_EQ(receipts, (std::map<std::string, int>{{"1/" + year, 1}, {"2/" + year, 1}}));
    riba::RIBAFL flows({}, true, true);
    ASSERT_TRUE(flows.IsOpen());
    flows.GoTop();
    ASSERT_FALSE(flows.Eof()) << "no flow in the register";
    EXPECT_EQ(rt::RTrim(flows.Text("NOMFLU")), "RIBA DICEMBRE");
    std::ifstream cbi(exportFolder + "RIBA DICEMBRE.cbi", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(cbi)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size() % 122, 0u);
    EXPECT_GE(bytes.size(), 122u * 9) << "the flow's file is not written";
  }

  sink_.AnswerNext(true);
  if (ui.MainWindow() != nullptr) ui.MainWindow()->close();
}

}  // namespace
}  // namespace clerk_walk
