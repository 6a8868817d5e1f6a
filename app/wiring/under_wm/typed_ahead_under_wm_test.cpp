// Keys a practised clerk types ahead of the program's windows, pressed on
// the X server's keyboard under a window manager (run_under_wm.sh): the
// window manager, not the program, decides when a window that opens becomes
// the active one, and it is paused a few hundred milliseconds as the keys
// that open windows are typed, as a busy desktop activates them late. The
// offscreen platform gives a window the keyboard as it shows and hides what
// goes wrong here.
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/wiring/fresh_data_folder_test_support.h"
#include "base/fileini.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lists/movialtri.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "platform/gui/box_reader_test_util.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/gui/server_keys_test_util.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "plant/commesse.h"
#include "production/commmain.h"
#include "production/core/job_order.h"
#include "registry/anagrafi.h"
#include "shell/window/mainwindow.h"
#include "tables/core/causaltr.h"
#include "tables/core/pagamen.h"
#include "ui/date_typing.h"
#include "ui/detail_dialog.h"
#include "ui/under_wm/settles_test_support.h"

namespace {

using gui::guitest::ServerKeys;
using gui::guitest::ServerTypist;
using namespace gui::guitest::keysym;

constexpr int kPaces[] = {30, 80, 150, 300};
// How long the window manager is paused as a key that opens a window is
// typed: the window it opens is activated that much later at least.
constexpr int kWmPauseMs = 400;

// Whether `held` turns true and stays true for 300 ms.
bool Settles(const std::function<bool()>& held) { return ui::testsupport::Settles(held, 300); }

// The keys of `text` (digits, ',' and '/').
std::vector<ServerTypist::Key> Typed(const std::string& text) {
  std::vector<ServerTypist::Key> out;
  for (char c : text) out.push_back({{c == ',' ? kComma : c == '/' ? kSlash : Of(c)}});
  return out;
}

// A key alone; the window manager paused as it is typed when `pauseWm`.
std::vector<ServerTypist::Key> Key(unsigned long keysym, bool pauseWm = false) { return {{{keysym}, pauseWm}}; }

std::vector<ServerTypist::Key> operator+(std::vector<ServerTypist::Key> a, const std::vector<ServerTypist::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

documents::form::MOVIFORM* VisibleForm() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<documents::form::MOVIFORM*>(top); form != nullptr && form->isVisible()) return form;
  }
  return nullptr;
}

std::string Named(const QWidget* w) {
  if (w == nullptr) return "none";
  return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
         w->windowTitle().toStdString() + "\"";
}

// With ZUBO_KEYLOG set, every key and activation the program meets is
// written out, for reading a failing try.
class KeyLog : public QObject, public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    const auto* e = static_cast<const unsigned char*>(message);
    const int type = e[0] & 0x7f;
    if (type == 2 || type == 3 || type == 9 || type == 10) {
      quint32 time = 0, window = 0;
      std::memcpy(&time, e + 4, 4);
      std::memcpy(&window, e + (type <= 3 ? 12 : 4), 4);
      std::cerr << clock_.elapsed() << " x11 " << (type == 2 ? "press" : type == 3 ? "release" : type == 9 ? "focusin" : "focusout")
                << " code " << int(e[1]) << " time " << (type <= 3 ? time : 0) << " window " << window << "\n";
    }
    return false;
  }
  // After the program's own key watch, so that this one sees the keys first.
  void Start() {
    clock_.start();
    if (!qEnvironmentVariableIsSet("ZUBO_KEYLOG")) return;
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    for (QWidget* top : QApplication::topLevelWidgets()) std::cerr << Named(top) << " is " << top->internalWinId() << "\n";
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto t = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    if (t == QEvent::KeyPress || t == QEvent::ShortcutOverride) {
      const auto* k = static_cast<QKeyEvent*>(event);
      std::cerr << clock_.elapsed() << (t == QEvent::KeyPress ? " press " : " override ") << std::hex << k->key()
                << std::dec << " '" << k->text().toStdString() << "' stamp " << k->timestamp() << " to " << Named(w)
                << " active " << Named(QApplication::activeWindow()) << " focus " << Named(QApplication::focusWidget())
                << (k->spontaneous() ? " (server)" : " (program)") << "\n";
    } else if (t == QEvent::WindowActivate || t == QEvent::Show || t == QEvent::FocusIn) {
      if (t != QEvent::FocusIn && !w->isWindow()) return false;
      std::cerr << clock_.elapsed() << (t == QEvent::WindowActivate ? " activate " : t == QEvent::Show ? " show " : " focus ")
                << Named(w) << "\n";
    }
    return false;
  }
  QElapsedTimer clock_;
};

// A try that went wrong may leave a modal window running in a loop of its
// own, under the test's wait: past `ms`, whatever modal window is up is
// closed, so that the try ends and says what it found.
class Watchdog {
 public:
  explicit Watchdog(int ms) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      timer_.setInterval(200);
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
      } else if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
      }
    });
    timer_.start(ms);
  }

 private:
  QTimer timer_;
};

class TypedAheadUnderWindowManager : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    if (!keys_.Ready()) {
      // Told to CTest as skipped (run_under_wm.sh's code), never as passed.
      std::cout << "Skipped: no X display with the XTest extension." << std::endl;
      std::_Exit(77);
    }
    FreshDataFolderTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LogInWithYears({"2024"}));
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.CORR(tables::kInvoiceTerm) && terms.COD_PAG(rt::PadL("RB2", 4)) &&
                terms.PAGAMENTO("RIBA 30 60") && terms.RIBA(true) && terms.S(1, "30") && terms.S(2, "60") &&
                terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("ROSSI 10") && subjects.T1("X") && subjects.CODPAG("RB2") &&
                subjects.Commit());
    subjects.Unlock();
    main_.UpdateMenu();
    main_.show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_, 20000)) << "the window manager never activated the main window";
  }
  void TearDown() override {
    CloseWhatIsOpen();
    main_.SetLoggedIn(false);
    main_.close();
    FreshDataFolderTest::TearDown();
  }

  // What a try left open (a box, the form, the management) goes.
  static void CloseWhatIsOpen() {
    for (int i = 0; i < 5 && QApplication::activePopupWidget() != nullptr; ++i) {
      QApplication::activePopupWidget()->close();
      QTest::qWait(50);
    }
    for (int i = 0; i < 20 && QApplication::activeModalWidget() != nullptr; ++i) {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
      } else {
        QApplication::activeModalWidget()->close();
      }
      QTest::qWait(50);
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) dialog->done(0);
    }
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
  }

  // A stored invoice n. `number` of ROSSI 10 of 01/03/24 (2.000,00), with no
  // payment; its record number.
  static uint32_t Invoice(int number) {
    documents::MOVIDOC headers;
    EXPECT_TRUE(headers.Append());
    headers.NUMPROT(documents::ProtocolKey(std::to_string(number)));
    headers.CAUSALE("BVF");
    headers.NOME("ROSSI 10");
    headers.STATO("R");
    headers.NUMDOC(rt::PadL(std::to_string(number), documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::FromYmd(2024, 3, 1));
    headers.DATADOC(rt::Date::FromYmd(2024, 3, 1));
    headers.IMPORTO(1639.34);
    headers.IVA(360.66);
    headers.COD_PAG("RB2");
    EXPECT_TRUE(headers.Commit());
    headers.Unlock();
    return headers.RecNo();
  }

  // The receipts stored for invoice n. `number`: amount and day.
  static std::vector<std::pair<double, rt::Date>> Receipts(int number) {
    std::vector<std::pair<double, rt::Date>> out;
    documents::MOVIDOC disk({}, true, true);
    for (disk.GoTop(); !disk.Eof(); disk.Skip()) {
      if (disk.CAUSALE() == "PVF" && rt::AllTrim(disk.NUMDOC()) == std::to_string(number)) {
        out.emplace_back(disk.IMPORTO(), disk.DATAPROT());
      }
    }
    return out;
  }

  // The files a print or an e-invoice would have left: PDFs and XML in the
  // program folder, anything in the year's attachments.
  std::vector<std::string> PrintedFiles() const {
    std::vector<std::string> out;
    for (const QString& f : QDir(QString::fromStdString(program_.path()))
                                .entryList({"*.pdf", "*.PDF", "*.xml", "*.XML", "*.p7m"}, QDir::Files)) {
      out.push_back(f.toStdString());
    }
    const QDir doc(QString::fromStdString(shell::Glob().dataFolder + "2024/doc"));
    for (const QString& f : doc.entryList(QDir::Files | QDir::NoDotAndDotDot)) out.push_back("doc/" + f.toStdString());
    return out;
  }

  // The list of kind `List` open in the main window, nullptr when none is.
  template <typename List>
  List* OpenList() const {
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* list = qobject_cast<List*>(sub->widget())) return list;
    }
    return nullptr;
  }
  documents::lists::MOVIMENTI* SalesList() const { return OpenList<documents::lists::MOVIMENTI>(); }

  // The program's window the window manager shows in front of the others.
  QWidget* InFront() {
    const std::vector<unsigned long> stacking = keys_.Stacking();
    for (auto w = stacking.rbegin(); w != stacking.rend(); ++w) {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->internalWinId() == *w) return top;
      }
    }
    return nullptr;
  }

  // A job order of the firm's own, started 01/06/24, stored: its record, 0
  // when it was not written.
  static uint32_t StoredJob(const std::string& description) {
    plant::COMMESSE jobs;
    production::JobHeader header;
    header.inizio = rt::Date::FromYmd(2024, 6, 1);
    header.descriz = description;
    header.nome = production::kInternalCustomer;
    uint32_t recno = 0;
    std::string nprot;
    return production::SaveJobHeader(jobs, recno, nprot, header, "2024") == production::JobSave::kWritten ? recno : 0;
  }
  // `key` pressed on the job orders' list: the job order's window that came
  // up active and in front, nullptr when none did.
  QPointer<production::COMMDETT> JobWindowByKey(unsigned long key) {
    keys_.Press({key});
    QPointer<production::COMMDETT> job;
    if (!Settles([&] {
          job = qobject_cast<production::COMMDETT*>(QApplication::activeWindow());
          return !job.isNull() && InFront() == job.data();
        })) {
      return nullptr;
    }
    return job;
  }

  ServerKeys keys_;
  KeyLog log_;
  shell::MAINWINDOW main_{false};
};

// A stored invoice without payments selected in Vendite > Fatture: F3 opens
// it, F10 its management, Up goes from "Documento" to "Incasso", Tab to the
// amount, the amount and, after Tab, the day are typed, F5 confirms. Ten
// invoices at each pace: each takes exactly the receipt typed, keeps its
// date, takes no e-invoice number, and nothing is printed or written for
// the exchange system.
// The machine kept busy by as many spinning processes as the test has
// cores to run on (two when it is pinned to two of a larger machine: more
// would starve the tests beside it, their window managers' start included),
// each ended with the try, or by itself after two minutes at most.
class BusyMachine {
 public:
  BusyMachine() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int pinned = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const unsigned cores = std::max(1u, pinned > 0 ? static_cast<unsigned>(pinned) : std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::alarm(120);
        volatile unsigned long spin = 0;
        for (;;) {
          spin = spin + 1;
        }
      }
      if (pid > 0) spinning_.push_back(pid);
    }
  }
  ~BusyMachine() {
    for (const pid_t pid : spinning_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

 private:
  std::vector<pid_t> spinning_;
};

struct Pace {
  int everyMs;
  bool loaded;
};

class PaymentRoad : public TypedAheadUnderWindowManager, public ::testing::WithParamInterface<Pace> {};

TEST_P(PaymentRoad, AReceiptTypedBehindF3AndF10IsStoredAsTyped) {
  const int pace = GetParam().everyMs;
  std::optional<BusyMachine> busy;
  if (GetParam().loaded) busy.emplace();
  static const char* const kAmounts[] = {"1512,26", "10",     "1201,26", "58,8", "999,99",
                                         "1234",    "20,02",  "1700",    "1,5",  "1999,99"};
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  main_.Dispatch("_VENDITE");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  documents::lists::MOVIMENTI* list = SalesList();
  ASSERT_NE(list, nullptr);
  list->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kInvoices));
  int number = 0;
  for (const char* amount : kAmounts) {
    ++number;
    SCOPED_TRACE("invoice " + std::to_string(number) + ", " + amount + " typed at " + std::to_string(pace) +
                 " ms a key");
    const uint32_t invoice = Invoice(number);
    list->Browser()->Refresh();
    ASSERT_TRUE(list->Table().GoTo(invoice));
    list->Browser()->Refresh();
    main_.activateWindow();
    list->Browser()->setFocus();
    ASSERT_TRUE(Settles([&] {
      return QApplication::activeWindow() == &main_ && list->isAncestorOf(QApplication::focusWidget()) &&
             list->Table().RecNo() == invoice;
    })) << "the list never held the keys on the invoice";
    const gui::guitest::BoxReader reader;
    const Watchdog watchdog(20000);
    ServerTypist typist(
        Key(kF3, true) + Key(kF10, true) + Key(kUp) + Key(kTab) + Typed(amount) + Key(kTab) + Typed("15/03/24") + Key(kF5),
        pace, kWmPauseMs);
    // The keys typed and their work done: the receipt stored and the form
    // gone, or nothing more coming.
    const bool ended = QTest::qWaitFor(
        [&] {
          return typist.Done() && !Receipts(number).empty() && VisibleForm() == nullptr &&
                 QApplication::activeModalWidget() == nullptr;
        },
        20000);
    EXPECT_TRUE(ended) << "still open: " << Named(QApplication::activeModalWidget())
                       << "; keys in: " << Named(QApplication::focusWidget());
    EXPECT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
    QTest::qWait(300);
    const QStringList said = reader.Texts();
    CloseWhatIsOpen();
    documents::MOVIDOC disk({}, true, true);
    ASSERT_TRUE(disk.GoTo(invoice));
    EXPECT_EQ(disk.DATADOC(), rt::Date::FromYmd(2024, 3, 1)) << "the invoice's date was typed over";
    EXPECT_EQ(rt::AllTrim(disk.NPROGPA()), "") << "the e-invoice was numbered";
    const double typed = std::stod(QString::fromLatin1(amount).replace(',', '.').toStdString());
    EXPECT_EQ(Receipts(number), (std::vector<std::pair<double, rt::Date>>{{typed, rt::Date::FromYmd(2024, 3, 15)}}))
        << "boxes: " << said.join(" | ").toStdString();
    EXPECT_EQ(PrintedFiles(), std::vector<std::string>{}) << "a print or an e-invoice ran";
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, PaymentRoad,
                         ::testing::Values(Pace{30, false}, Pace{80, false}, Pace{150, false}, Pace{300, false},
                                           Pace{30, true}, Pace{80, true}),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                           return "Every" + std::to_string(info.param.everyMs) + "ms" +
                                  (info.param.loaded ? "Loaded" : "");
                         });

// Counts the presses of `key` handed on to `within` (or a widget inside
// it) by the program after it held them, not given by the window system.
class KeysHandedOn : public QObject {
 public:
  KeysHandedOn(QWidget* within, int key) : within_(within), key_(key) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && w != nullptr && !within_.isNull() &&
        (w == within_.data() || within_->isAncestorOf(w)) && static_cast<QKeyEvent*>(event)->key() == key_ &&
        !event->spontaneous() && event != last_) {
      last_ = event;
      ++count;
    }
    return false;
  }
  int count = 0;

 private:
  QPointer<QWidget> within_;
  int key_;
  const QEvent* last_ = nullptr;
};

// The program kept from reading keys for `ms` as a menu is given the
// letter `key`, once.
class BusyAtTheMenusLetter : public QObject {
 public:
  BusyAtTheMenusLetter(int key, int ms) : key_(key), ms_(ms) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!done_ && event->type() == QEvent::KeyPress && qobject_cast<QMenu*>(watched) != nullptr &&
        static_cast<QKeyEvent*>(event)->key() == key_) {
      done_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
    }
    return false;
  }

 private:
  int key_;
  int ms_;
  bool done_ = false;
};

// The menu's roads: Alt+D, V brings forward the sales list already open and
// F2 "57" typed on behind it opens a new invoice with that number; F2 typed
// a second after the list came forward opens one at once; from a job order
// window left open over the lists, Alt+D, V shows the sales list in front
// of it, the keys in the window in front.
class MenuRoads : public TypedAheadUnderWindowManager, public ::testing::WithParamInterface<int> {
 protected:
  // Alt+D, V typed at `pace` (the window manager paused at V), then `then`;
  // the new invoice form that holds the keys, nullptr when none came.
  QPointer<documents::form::MOVIFORM> SalesFromTheMenu(int pace, std::vector<ServerTypist::Key> then,
                                                       QStringList* said) {
    const gui::guitest::BoxReader reader;
    const bool opensForm = !then.empty();
    {
      ServerTypist typist(std::vector<ServerTypist::Key>{{{kAltL, Of('d')}}, {{Of('v')}, true}} + then, pace,
                          kWmPauseMs);
      EXPECT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
    }
    QPointer<documents::form::MOVIFORM> form;
    if (opensForm) {
      // However slow the machine: the form up with the keys, and those
      // typed into it handed on.
      (void)QTest::qWaitFor(
          [&] {
            form = VisibleForm();
            return !form.isNull() && QApplication::activeWindow() == form.data() &&
                   form->findChild<QLineEdit*>("CNUMDOC")->text() == "57";
          },
          20000);
    } else {
      // The menu's command has run: the menu gone, the list shown.
      (void)QTest::qWaitFor(
          [&] {
            return QApplication::activePopupWidget() == nullptr && SalesList() != nullptr && SalesList()->isVisible();
          },
          20000);
    }
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    *said = reader.Texts();
    return form;
  }
  // Vendite opened, its list holding the keys.
  void OpenSalesWithTheKeys() {
    main_.Dispatch("_VENDITE");
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    ASSERT_NE(SalesList(), nullptr);
    ASSERT_TRUE(Settles([&] {
      return QApplication::activeWindow() == &main_ && SalesList()->isAncestorOf(QApplication::focusWidget());
    }));
  }
};

TEST_P(MenuRoads, AListBroughtForwardTakesItsKeysAtOnce) {
  const int pace = GetParam();
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  ASSERT_NO_FATAL_FAILURE(OpenSalesWithTheKeys());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(pace) + " ms a key");
    QStringList said;
    // Typed on behind the menu.
    QPointer<documents::form::MOVIFORM> form = SalesFromTheMenu(pace, Key(kF2) + Typed("57"), &said);
    EXPECT_EQ(said.join(" | ").toStdString(), "");
    ASSERT_FALSE(form.isNull()) << "no invoice form; keys in: " << Named(QApplication::focusWidget())
                                << "; menu open: " << Named(QApplication::activePopupWidget());
    EXPECT_EQ(form->findChild<QLineEdit*>("CNUMDOC")->text().toStdString(), "57");
    CloseWhatIsOpen();
    ASSERT_TRUE(Settles([&] { return QApplication::activeWindow() == &main_; }));
    // F2 alone, a second after the list came forward.
    {
      const gui::guitest::BoxReader reader;
      {
        ServerTypist typist({{{kAltL, Of('d')}}, {{Of('v')}}}, pace, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
      }
      ASSERT_TRUE(Settles([&] {
        return QApplication::activePopupWidget() == nullptr && QApplication::activeWindow() == &main_ &&
               SalesList()->isAncestorOf(QApplication::focusWidget());
      }));
      QTest::qWait(1000);  // the clerk's pause
      const KeysHandedOn held(SalesList(), Qt::Key_F2);
      keys_.Press({kF2});
      EXPECT_TRUE(QTest::qWaitFor([] { return VisibleForm() != nullptr; }, 20000)) << "F2 opened no invoice";
      EXPECT_EQ(held.count, 0) << "F2 typed a second after the list came forward was held";
      EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_EQ(reader.Texts().join(" | ").toStdString(), "");
    }
    CloseWhatIsOpen();
    ASSERT_TRUE(Settles([&] { return QApplication::activeWindow() == &main_; }));
  }
}

// The program slow to take the menu's letter (a busy desk): the window
// system gives the keys typed behind it to the menu, which the command
// closes before they are read, and the list brought forward takes them all
// the same, in order.
TEST_P(MenuRoads, AListBroughtForwardSlowlyTakesTheKeysTypedBehindTheMenu) {
  const int pace = GetParam();
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  ASSERT_NO_FATAL_FAILURE(OpenSalesWithTheKeys());
  // Busy as the menu is given its letter, past the keys typed behind it.
  const BusyAtTheMenusLetter busy(Qt::Key_V, 5 * pace + 200);
  QStringList said;
  QPointer<documents::form::MOVIFORM> form = SalesFromTheMenu(pace, Key(kF2) + Typed("57"), &said);
  EXPECT_EQ(said.join(" | ").toStdString(), "");
  ASSERT_FALSE(form.isNull()) << "no invoice form; keys in: " << Named(QApplication::focusWidget());
  EXPECT_EQ(form->findChild<QLineEdit*>("CNUMDOC")->text().toStdString(), "57");
}

TEST_P(MenuRoads, AListChosenFromAJobOrderWindowComesInFront) {
  const int pace = GetParam();
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  ASSERT_NE(StoredJob("LOTTO TELAI"), 0u);
  main_.Dispatch("_COMMMAIN");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(pace) + " ms a key");
    // The job order open in its window, beside the lists.
    if (QApplication::activeWindow() != &main_) main_.activateWindow();
    main_.Dispatch("_COMMMAIN");
    ASSERT_TRUE(Settles([&] { return QApplication::activeWindow() == &main_; }));
    const QPointer<production::COMMDETT> job = JobWindowByKey(kF3);
    ASSERT_FALSE(job.isNull()) << "the job order's window never came up; in front: " << Named(InFront());
    QStringList said;
    QPointer<documents::form::MOVIFORM> form = SalesFromTheMenu(pace, {}, &said);
    EXPECT_EQ(said.join(" | ").toStdString(), "");
    EXPECT_TRUE(form.isNull());
    // The list the clerk chose is where the keys are, and in front.
    EXPECT_TRUE(Settles([&] {
      return QApplication::activeWindow() == &main_ && InFront() == &main_ && SalesList() != nullptr &&
             SalesList()->isAncestorOf(QApplication::focusWidget());
    })) << "keys in: " << Named(QApplication::focusWidget()) << "; in front: " << Named(InFront());
    keys_.Press({kF2});
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleForm() != nullptr; }, 5000)) << "F2 opened no invoice";
    CloseWhatIsOpen();
    if (!job.isNull()) static_cast<QDialog*>(job.data())->done(0);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    if (HasFailure()) break;
  }
}

// A new job order typed into its window (not stored until its first save),
// then a list chosen from the menu: the list comes in front, the job
// order's window behind the main window. Back on the job orders' list, F2
// brings that window forward with what was typed, never a second window;
// Esc on the list names the job order still open (a new one as such, a
// stored one by its number); F3 on the stored job order brings the same
// window forward; the job order is stored once.
TEST_P(MenuRoads, ANewJobOrdersWindowLeftBehindAListComesBackOnce) {
  const int pace = GetParam();
  const Watchdog watchdog(90000);
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  main_.Dispatch("_COMMMAIN");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  const auto jobList = [&] { return OpenList<production::COMMMAIN>(); };
  const auto openJobWindows = [&] {
    std::vector<production::COMMDETT*> out;
    for (production::COMMDETT* w : jobList()->findChildren<production::COMMDETT*>()) {
      if (w->isVisible()) out.push_back(w);
    }
    return out;
  };
  // The job orders' list brought forward from the menu, holding the keys.
  const auto backToTheJobList = [&] {
    main_.Dispatch("_COMMMAIN");
    return Settles([&] {
      return QApplication::activeWindow() == &main_ && jobList() != nullptr &&
             jobList()->isAncestorOf(QApplication::focusWidget());
    });
  };
  const auto salesInFront = [&] {
    QStringList said;
    EXPECT_TRUE(SalesFromTheMenu(pace, {}, &said).isNull());
    EXPECT_EQ(said.join(" | ").toStdString(), "");
    return Settles([&] { return QApplication::activeWindow() == &main_ && InFront() == &main_; });
  };
  const auto jobInFront = [&](production::COMMDETT* job) {
    return Settles([&] { return QApplication::activeWindow() == job && InFront() == job; });
  };
  ASSERT_TRUE(Settles([&] { return jobList() != nullptr && jobList()->isAncestorOf(QApplication::focusWidget()); }));
  const QPointer<production::COMMDETT> job = JobWindowByKey(kF2);
  ASSERT_FALSE(job.isNull()) << "no new job order's window; in front: " << Named(InFront());
  // The day and the customer as the clerk chose them; the description is
  // typed.
  job->findChild<QLineEdit*>("CINIZIO")->setText(ui::DateLineText(rt::Date::FromYmd(2024, 6, 1)));
  job->findChild<QComboBox*>("CCBNOME")->setCurrentText(production::kInternalCustomer);
  auto* description = job->findChild<QLineEdit*>("CDESCRIZ");
  {
    ServerTypist typist(Typed("telai 12"), pace, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
  }
  ASSERT_TRUE(Settles([&] { return description->text().compare("telai 12", Qt::CaseInsensitive) == 0; }))
      << "typed: " << description->text().toStdString();
  const QString typed = description->text();

  for (const char* road : {"F2", "Esc"}) {
    SCOPED_TRACE(std::string("the new job order brought back by ") + road + " at " + std::to_string(pace) +
                 " ms a key");
    ASSERT_TRUE(salesInFront()) << "in front: " << Named(InFront());
    ASSERT_TRUE(backToTheJobList());
    const gui::guitest::BoxReader reader;
    keys_.Press({std::string(road) == "F2" ? kF2 : kEscape});
    EXPECT_TRUE(jobInFront(job.data())) << "in front: " << Named(InFront())
                                        << "; active: " << Named(QApplication::activeWindow());
    EXPECT_EQ(openJobWindows(), std::vector<production::COMMDETT*>{job.data()});
    EXPECT_EQ(description->text(), typed);
    EXPECT_EQ(reader.Texts().join(" | ").toStdString(),
              std::string(road) == "F2" ? ""
                                        : "La nuova commessa, non ancora salvata, è ancora aperta:\n"
                                          "chiuderla (F4 - Abbandona) prima di chiudere l'elenco delle commesse.");
  }

  // Saved, it stays open as the stored job order; F3 on it brings it back.
  {
    const gui::guitest::BoxReader reader;
    keys_.Press({kF5});
    ASSERT_TRUE(Settles([&] { return job->Record() != 0; }))
        << "the job order was not saved: " << reader.Texts().join(" | ").toStdString();
  }
  ASSERT_TRUE(salesInFront());
  ASSERT_TRUE(backToTheJobList());
  ASSERT_FALSE(jobList()->Table().Eof());
  EXPECT_EQ(jobList()->Table().RecNo(), job->Record());
  keys_.Press({kF3});
  EXPECT_TRUE(jobInFront(job.data())) << "in front: " << Named(InFront());
  EXPECT_EQ(openJobWindows(), std::vector<production::COMMDETT*>{job.data()});
  ASSERT_TRUE(salesInFront());
  ASSERT_TRUE(backToTheJobList());
  {
    const gui::guitest::BoxReader reader;
    keys_.Press({kEscape});
    EXPECT_TRUE(jobInFront(job.data()));
    EXPECT_EQ(reader.Texts().join(" | ").toStdString(),
              "La commessa 1/24 è ancora aperta:\n"
              "chiuderla (F4 - Abbandona) prima di chiudere l'elenco delle commesse.");
  }
  static_cast<QDialog*>(job.data())->done(0);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());

  plant::COMMESSE disk({}, true, true);
  std::vector<std::string> stored;
  for (disk.GoTop(); !disk.Eof(); disk.Skip()) {
    stored.push_back(production::JobNumberText(disk.NPROT()) + " " + rt::AllTrim(disk.DESCRIZ()));
  }
  EXPECT_EQ(stored, std::vector<std::string>{"1/24 " + typed.toStdString()});
}

INSTANTIATE_TEST_SUITE_P(Paces, MenuRoads, ::testing::ValuesIn(kPaces),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Every" + std::to_string(info.param) + "ms";
                         });

// A stored job order open in its window (F3 on the job orders' list), then
// Alt with the letter of one of the main window's menus and Esc, typed on
// the X server's keyboard, at a typist's paces, with the machine idle and
// kept busy: the job order's window is in front again with the keys, so that
// the text typed next lands in the window the clerk sees and F5 stores
// there what it shows. Keys in a window hidden behind the main window would
// change the job order unseen.
class MenuFromAJobWindow : public TypedAheadUnderWindowManager, public ::testing::WithParamInterface<Pace> {};

TEST_P(MenuFromAJobWindow, EscLeavesTheJobOrdersWindowInFrontWithTheKeys) {
  const int pace = GetParam().everyMs;
  std::optional<BusyMachine> busy;
  if (GetParam().loaded) busy.emplace();
  const Watchdog watchdog(90000);
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  const uint32_t recno = StoredJob("STAFFE CANTIERE NERI");
  ASSERT_NE(recno, 0u);
  const auto stored = [recno] {
    plant::COMMESSE disk({}, true, true);
    return disk.GoTo(recno) ? rt::AllTrim(disk.DESCRIZ()) : std::string();
  };
  main_.Dispatch("_COMMMAIN");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  for (const char letter : {'d', 'z'}) {
    SCOPED_TRACE(std::string("Alt+") + letter + ", Esc at " + std::to_string(pace) + " ms a key");
    if (QApplication::activeWindow() != &main_) main_.activateWindow();
    main_.Dispatch("_COMMMAIN");
    ASSERT_TRUE(Settles([&] { return QApplication::activeWindow() == &main_; }));
    const QPointer<production::COMMDETT> job = JobWindowByKey(kF3);
    ASSERT_FALSE(job.isNull()) << "the job order's window never came up; in front: " << Named(InFront());
    const std::string before = stored();
    {
      ServerTypist typist({{{kAltL, Of(letter)}}, {{kEscape}}}, pace, 0);
      ASSERT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
    }
    const bool jobInFront = Settles([&] {
      return QApplication::activePopupWidget() == nullptr && QApplication::activeWindow() == job.data() &&
             InFront() == job.data();
    });
    EXPECT_TRUE(jobInFront) << "in front: " << Named(InFront()) << "; keys in: " << Named(QApplication::focusWidget());
    const gui::guitest::BoxReader reader;
    {
      ServerTypist typist(Typed("x9") + Key(kF5), pace, 0);
      ASSERT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
    }
    if (jobInFront) {
      // Typed where the clerk saw it, and stored by F5, which closes it.
      EXPECT_TRUE(Settles([&] {
        return QString::fromStdString(stored()).contains("X9", Qt::CaseInsensitive) &&
               (job.isNull() || !job->isVisible());
      })) << "stored: " << stored();
    } else {
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_EQ(stored(), before) << "the job order behind the main window was changed unseen";
    }
    EXPECT_EQ(reader.Texts().join(" | ").toStdString(), "");
    CloseWhatIsOpen();
    if (!job.isNull()) static_cast<QDialog*>(job.data())->done(0);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, MenuFromAJobWindow,
                         ::testing::Values(Pace{30, false}, Pace{80, false}, Pace{30, true}, Pace{80, true}),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                           return "Every" + std::to_string(info.param.everyMs) + "ms" +
                                  (info.param.loaded ? "Loaded" : "");
                         });

// Servizi > Preferenze, Dati azienda (both modal) and Rintraccia Oggetto
// (not modal) chosen by Alt+Z and the entry's letter, the window manager
// paused as the letter is typed: the dialog is shown to the program but not
// yet mapped while the text is typed on behind the letter, then the key
// that closes it (F5 saves, F4 leaves). The dialog's first field takes the
// whole text, F5 stores it, and the main window has the keys again for the
// next command.
struct MenuDialog {
  char letter;
  const char* dialog;
  const char* field;
  const char* typed;
  unsigned long closing;
  // Where the shared settings file keeps the text; nullptr: nowhere.
  const char* section;
  const char* key;
};

// The text of the field `field` of the dialog named `dialog` as the dialog
// went; whether it was shown.
class ClosingText : public QObject {
 public:
  ClosingText(const char* dialog, const char* field) : dialog_(dialog), field_(field) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr || !w->isWindow() || w->objectName() != dialog_) return false;
    if (event->type() == QEvent::Show) shown = true;
    if (event->type() == QEvent::Hide) {
      if (const auto* edit = w->findChild<QLineEdit*>(field_)) text = edit->text().toStdString();
      gone = true;
    }
    return false;
  }
  bool shown = false;
  bool gone = false;
  std::string text;

 private:
  QString dialog_;
  QString field_;
};

class MenuDialogs : public TypedAheadUnderWindowManager, public ::testing::WithParamInterface<int> {};

TEST_P(MenuDialogs, TextTypedBehindTheMenuReachesTheDialog) {
  const int pace = GetParam();
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  shell::Globals& g = shell::Glob();
  g.companyName = "Rossi Srl";
  g.companyVat = "IT01234567897";
  log_.Start();
  const MenuDialog cases[] = {
      {'p', "PREFERENZE", "CINDIRIZZO", "via roma 12", kF5, "MSede", "Via"},
      {'d', "DATIAZIENDA", "CRSOC", "abc", kF5, "Azienda", "RagSoc"},
      {'r', "TRACKFIND", "CTCODE", "4711", kF4, nullptr, nullptr},
  };
  for (const MenuDialog& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + ", \"" + c.typed + "\" typed at " + std::to_string(pace) + " ms a key");
    ASSERT_TRUE(Settles([&] { return QApplication::activeWindow() == &main_; }))
        << "active: " << Named(QApplication::activeWindow()) << "; in front: " << Named(InFront());
    const gui::guitest::BoxReader reader;
    const Watchdog watchdog(30000);
    const ClosingText closing(c.dialog, c.field);
    std::vector<ServerTypist::Key> run{{{kAltL, Of('z')}}, {{Of(c.letter)}, true}};
    for (const char k : std::string(c.typed)) run.push_back({{Of(k)}});
    run.push_back({{c.closing}});
    {
      ServerTypist typist(run, pace, kWmPauseMs);
      EXPECT_TRUE(QTest::qWaitFor([&] { return typist.Done(); }, 20000));
    }
    // A modal dialog runs under the wait above, and goes with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.gone; }, 20000)) << "the dialog did not close";
    const QStringList said = reader.Texts();
    CloseWhatIsOpen();
    EXPECT_TRUE(closing.shown) << "the menu opened no dialog";
    EXPECT_EQ(closing.text, c.typed) << "boxes: " << said.join(" | ").toStdString();
    if (c.section != nullptr) {
      EXPECT_EQ(shell::FILEINI(g.SharedIni()).GETSTRING(c.section, c.key), c.typed);
    }
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, MenuDialogs, ::testing::Values(30, 80),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Every" + std::to_string(info.param) + "ms";
                         });


// Movimenti Diversi open while loads are made from the job orders' windows
// ("Scarico"), then brought forward from the menu.
class OtherMovementsUnderWindowManager : public TypedAheadUnderWindowManager {
 protected:
  void SetUp() override {
    TypedAheadUnderWindowManager::SetUp();
    if (HasFatalFailure()) return;
    tables::CAUSALTR reasons;
    ASSERT_TRUE(reasons.Append() && reasons.DESCRIZ("CARICO DA PRODUZIONE") && reasons.CAUSALE("_IC") &&
                reasons.Commit());
    reasons.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("3002", 12)) && item.DESCRIZ("STAFFA") && item.TIPO("B") &&
                item.UNITA("PZ") && item.Commit());
    item.Unlock();
    for (const char* name : {"LOTTO TELAI", "LOTTO STAFFE"}) {
      plant::COMMESSE jobs;
      production::JobHeader header;
      header.inizio = kDay;
      header.descriz = name;
      header.nome = production::kInternalCustomer;
      uint32_t recno = 0;
      std::string nprot;
      ASSERT_EQ(production::SaveJobHeader(jobs, recno, nprot, header, "2024"), production::JobSave::kWritten);
      jobs_.push_back(nprot);
    }
  }

  // A load of `qty` pieces of 3002 for the job order `nprot`, made from its
  // window's "Scarico" tab; its header's record.
  static uint32_t Load(const std::string& nprot, double qty) {
    documents::form::MoviformLogic form{documents::form::FormUi{}};
    documents::form::FormParams p;
    p.side = "V";
    p.kind = "D";
    p.opener = documents::form::kOpenerJobUnload;
    p.comprot = nprot;
    form.Open(p);
    form.State().ctl.CDATAPROT = kDay;
    const std::optional<documents::form::JobOrderName> job = documents::form::OpenJobOrder(nprot);
    EXPECT_TRUE(job.has_value()) << nprot;
    documents::form::testsupport::TypeHeader(form, "CARICO DA PRODUZIONE", "", documents::form::JobOrderEntry(*job),
                                             "");
    EXPECT_TRUE(form.SALVARIGA(rt::PadL("3002", 12), qty, 10));
    documents::form::testsupport::SaveToTheEnd(form);
    documents::MOVIDOC headers({}, true, true);
    headers.SetOrder(0);
    return headers.LastRec();
  }

  documents::lists::MOVIALTRI* OtherMovements() const { return OpenList<documents::lists::MOVIALTRI>(); }
  // The record of the row the list shows selected.
  uint32_t Selected() const {
    gui::DataBrowser* rows = OtherMovements()->Browser();
    return rows->Model()->RecNoAt(rows->currentIndex().row());
  }

  static inline const rt::Date kDay = rt::Date::FromYmd(2024, 6, 3);
  std::vector<std::string> jobs_;
};

// Brought forward, the list shows the loads made meanwhile. F6 on one names
// its job order; once deleted, the list stands on the load that followed
// it (not on the last), so the next F6 asks about that one.
TEST_F(OtherMovementsUnderWindowManager, BroughtForwardItShowsTheLoadsMadeMeanwhileAndF6StaysBesideTheDeletedOne) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  log_.Start();
  main_.Dispatch("_MOVIALTRI");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  ASSERT_NE(OtherMovements(), nullptr);
  main_.Dispatch("_VENDITE");
  ASSERT_TRUE(Settles([&] { return SalesList() != nullptr && SalesList()->isAncestorOf(QApplication::focusWidget()); }));
  std::vector<uint32_t> loads;
  {
    const gui::guitest::BoxReader reader;  // the loads' own boxes (an internal job order has no VAT code)
    for (const auto& [job, qty] : {std::pair{0, 5.0}, {1, 2.0}, {1, 3.0}, {0, 4.0}}) loads.push_back(Load(jobs_[job], qty));
  }
  main_.Dispatch("_MOVIALTRI");
  ASSERT_TRUE(Settles([&] {
    return QApplication::activeWindow() == &main_ && OtherMovements()->isAncestorOf(QApplication::focusWidget());
  }));
  for (const uint32_t load : loads) {
    EXPECT_GE(OtherMovements()->Browser()->Model()->RowOf(load), 0) << "load " << load << " not shown";
  }
  ASSERT_FALSE(HasFailure());

  // On the second load: Ctrl+End to the last, Up, Up.
  constexpr unsigned long kControlL = 0xffe3, kEnd = 0xff57;
  keys_.Press({kControlL, kEnd});
  keys_.Press({kUp});
  keys_.Press({kUp});
  ASSERT_TRUE(Settles([&] { return Selected() == loads[1] && OtherMovements()->Table().RecNo() == loads[1]; }))
      << "selected: " << Selected();
  const std::string row = "CARICO DA PRODUZIONE del 03/06/2024 - commessa 2/24 LOTTO STAFFE - prima riga: 3002 STAFFA";
  const std::string asks = "\nIl movimento sarà cancellato.\nConfermi ?";
  {
    const gui::guitest::BoxReader reader;  // Sì, the question's default
    keys_.Press({kF6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.Texts().size() == 1; }, 10000));
    EXPECT_EQ(reader.Texts().front().toStdString(), row + ", q.tà 2" + asks);
    EXPECT_TRUE(Settles([&] { return Selected() == loads[2] && OtherMovements()->Table().RecNo() == loads[2]; }))
        << "selected after the deletion: " << Selected();
    keys_.Press({kF6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.Texts().size() == 2; }, 10000));
    EXPECT_EQ(reader.Texts().back().toStdString(), row + ", q.tà 3" + asks);
    QTest::qWait(300);
  }
  documents::MOVIDOC disk({}, true, true);
  std::vector<bool> deleted;
  for (const uint32_t load : loads) deleted.push_back(disk.GoTo(load) && disk.Deleted());
  EXPECT_EQ(deleted, (std::vector<bool>{false, true, true, false}));
}

}  // namespace
