#include "platform/gui/qt_message_sink.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace gui {

namespace sink_detail {

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

BoxOwner*& Innermost() {
  static BoxOwner* innermost = nullptr;
  return innermost;
}

QWidget* Owner() {
  if (QWidget* owner = BoxOwner::Current()) return owner;
  return QApplication::activeWindow();
}

QMessageBox::Icon IconOf(rt::BoxIcon icon) {
  switch (icon) {
    case rt::BoxIcon::Question:
      return QMessageBox::Question;
    case rt::BoxIcon::Exclamation:
      return QMessageBox::Warning;
    case rt::BoxIcon::Stop:
      return QMessageBox::Critical;
    case rt::BoxIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

rt::BoxIcon IconOf(rt::MessageKind kind) {
  switch (kind) {
    case rt::MessageKind::Error:
      return rt::BoxIcon::Stop;
    case rt::MessageKind::Warning:
      return rt::BoxIcon::Exclamation;
    case rt::MessageKind::Information:
      break;
  }
  return rt::BoxIcon::Information;
}

constexpr const char* kKeysDropped = "I tasti premuti prima di questo messaggio sono stati ignorati.";

// Gives the window the user worked in its activation and its focused field
// back once a box or chooser shown over it closes (nothing else can have
// opened meanwhile: the box is modal). A desktop's window manager activates
// the box's owner, which need not be the window that held the focus, and
// some platforms activate nothing at all; a clerk at the keyboard must find
// the keys where they were.
class FocusReturn {
 public:
  FocusReturn()
      : focus_(QApplication::focusWidget()),
        window_(focus_ != nullptr ? focus_->window() : QApplication::activeWindow()) {}
  ~FocusReturn() {
    if (window_.isNull() || !window_->isVisible()) return;
    if (QApplication::activeWindow() != window_) window_->activateWindow();
    if (!focus_.isNull() && focus_->isVisible() && focus_->isEnabled() && focus_->window() == window_) {
      focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
  }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> focus_;
  QPointer<QWidget> window_;
};

// Gives a modal window the keys the X server sends to a window it blocks.
// On an X display the window manager makes a window the active one once it
// has mapped it, a moment after the program showed it, or much later on a
// busy desktop; until then the server sends the keys to the window that
// had the keyboard, which the modal window now blocks, and Qt drops them
// there without a trace (also those typed before the modal window showed
// and read after): of the keys typed behind the key that opened the window
// some would be lost, and the rest land where the clerk did not type them.
// Such a key is taken off the queue and sent again to the modal window, by
// this program to itself (an X event sent with an empty mask goes to the
// window's creator only), after a FocusIn that tells the program's own
// connection the modal window has the keyboard, as the window manager is
// about to say; the keys behind it follow the same road until the last one
// sent has come back, so that none overtakes another.
class ModalKeyboard final : public QAbstractNativeEventFilter {
 public:
  // Watches the X events of the application from now on; once, and only
  // on an X display.
  static void Install() {
    static ModalKeyboard* installed = nullptr;
    if (installed != nullptr || qApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr || x11->connection() == nullptr || xcb == nullptr) return;
    installed = new ModalKeyboard(x11->connection(), xcb);
    if (installed->send_ == nullptr || installed->flush_ == nullptr) return;
    qApp->installNativeEventFilter(installed);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* event = static_cast<const unsigned char*>(message);
    const int kind = event[0] & 0x7f;
    const bool sent = (event[0] & 0x80) != 0;
    if (kind == kFocusIn && sent && telling_ != 0 && WindowOf(event, 4) == telling_) {
      // Told late: the modal window went meanwhile.
      const QWindow* modal = Find(telling_);
      telling_ = 0;
      if (modal == nullptr || !modal->isVisible()) return true;
    }
    Follow(kind, event);
    // The server moved the keyboard itself: the window manager has given it
    // to the modal window, or to another, and says where it goes next.
    if (kind == kFocusIn && !sent && event[1] <= kNonlinearVirtual) Forget();
    if (kind != kKeyPress && kind != kKeyRelease) return false;
    if (sent && onTheWay_ > 0) {
      --onTheWay_;
      return false;
    }
    QWindow* focus = QGuiApplication::focusWindow();
    // None of the program's windows has the keyboard when the server gave
    // it back to a window a modal one blocks (a menu closed under the
    // command that showed the modal window): Qt asks the window manager to
    // activate the modal window instead, and waits. The server's keys
    // still come from the window it gave the keyboard to.
    if (focus == nullptr) focus = Find(WindowOf(event, 12));
    // A modal window told the keyboard and gone before the window manager
    // ever gave it the keyboard leaves it to no one: the server's keys
    // still come from the window that has it.
    bool stale = false;
    if (focus != nullptr && !focus->isVisible()) {
      if (QWindow* from = Find(WindowOf(event, 12)); from != nullptr && from->isVisible()) {
        focus = from;
        stale = true;
      }
    }
    // A menu closed by the command chosen from it, the program busy, before
    // the server let go of the keyboard the menu held: the keys typed behind
    // the command still come from the menu's window, gone, where Qt drops
    // them. They are for the window that has the keys now; while the
    // program has no focus window left, or the menu still (its closing not
    // yet told), for the last window of its own that had them.
    bool gone = false;
    if (!stale) {
      QWindow* from = Find(WindowOf(event, 12));
      if ((focus == nullptr || !focus->isVisible()) && (from == nullptr || !from->isVisible())) {
        focus = lastKeys_.isNull() || !lastKeys_->isVisible() ? nullptr : lastKeys_.data();
      }
      gone = focus != nullptr && focus->isVisible() && from != focus && (from == nullptr || !from->isVisible());
    }
    if (focus != nullptr && focus->isVisible() && focus->type() != Qt::Popup) lastKeys_ = focus;
    // Qt gives a key to the window its connection last heard had the
    // keyboard, which the application hears of only later: the window
    // manager may give the keyboard back to a window the modal one blocks,
    // behind the modal window told it, with the keys typed after.
    const QWindow* routed = Find(keyboard_ != 0 ? keyboard_ : WindowOf(event, 12));
    QWindow* modal = QGuiApplication::modalWindow();
    const bool blocked = modal != nullptr && modal->isVisible() &&
                         ((focus != nullptr && Blocks(modal, focus)) || (routed != nullptr && Blocks(modal, routed)));
    if (!blocked && !stale && !gone && onTheWay_ == 0) return false;
    QWindow* to = blocked ? modal : focus;
    if (to == nullptr) return false;
    const auto id = static_cast<std::uint32_t>(to->winId());
    if ((blocked || stale) && telling_ != id) {
      TellKeyboard(id);
      if (blocked) Told(to, WindowOf(event, 12));
    }
    std::array<char, 32> again{};
    std::memcpy(again.data(), event, again.size());
    std::memcpy(again.data() + 12, &id, sizeof id);  // the event window
    send_(connection_, 0, id, 0, again.data());
    flush_(connection_);
    ++onTheWay_;
    return true;
  }

 private:
  static constexpr int kKeyPress = 2, kKeyRelease = 3, kFocusIn = 9, kFocusOut = 10;
  // A FocusIn's details, those that follow the keyboard (not the pointer).
  static constexpr unsigned char kNonlinear = 3, kNonlinearVirtual = 4;
  struct Cookie {
    unsigned int sequence;
  };
  ModalKeyboard(xcb_connection_t* connection, void* xcb)
      : connection_(connection),
        send_(reinterpret_cast<decltype(send_)>(dlsym(xcb, "xcb_send_event"))),
        flush_(reinterpret_cast<decltype(flush_)>(dlsym(xcb, "xcb_flush"))) {}
  // Tells the program's own connection that window `id` has the keyboard.
  void TellKeyboard(std::uint32_t id) {
    telling_ = id;
    std::array<char, 32> focusIn{};
    focusIn[0] = kFocusIn;
    focusIn[1] = kNonlinear;  // mode "normal"
    std::memcpy(focusIn.data() + 4, &id, sizeof id);
    send_(connection_, 0, id, 0, focusIn.data());
  }
  // The modal window was told the keyboard the server gives window `from`.
  // Should it go before the window manager ever gives it the keyboard (the
  // keys typed ahead closed it), the server still gives it to `from`, and
  // no FocusIn will say so: the program is told at once, as the window
  // manager would have, so that `from` is the active window again.
  // The server may give it to a menu gone since (the one whose command
  // showed the modal window): the window the modal one was shown over has
  // the keyboard then.
  void Told(QWindow* modal, std::uint32_t from) {
    QObject::disconnect(watch_);
    const QPointer<QWindow> over = modal->transientParent();
    watch_ = QObject::connect(modal, &QWindow::visibleChanged, qApp, [this, from, over](bool visible) {
      if (visible) return;
      Forget();
      const QWindow* back = Find(from);
      if (back == nullptr || !back->isVisible()) back = over.data();
      if (back != nullptr && back->isVisible()) {
        TellKeyboard(static_cast<std::uint32_t>(back->winId()));
        flush_(connection_);
      }
    });
  }
  void Forget() { QObject::disconnect(watch_); }
  // Follows the window the program's connection routes the keys to, as Qt
  // does: a FocusIn for one of its windows names it (not one about the
  // pointer), a FocusOut not made by a grab or for a child window clears it.
  void Follow(int kind, const unsigned char* event) {
    static constexpr unsigned char kInferior = 2, kPointer = 5, kGrab = 1;
    if (kind == kFocusIn && event[1] != kPointer && Find(WindowOf(event, 4)) != nullptr) keyboard_ = WindowOf(event, 4);
    if (kind == kFocusOut && event[8] != kGrab && event[1] != kInferior && event[1] != kPointer) keyboard_ = 0;
  }
  static std::uint32_t WindowOf(const unsigned char* event, int at) {
    std::uint32_t id = 0;
    std::memcpy(&id, event + at, sizeof id);
    return id;
  }
  static QWindow* Find(std::uint32_t id) {
    for (QWindow* w : QGuiApplication::allWindows()) {
      if (w->handle() != nullptr && static_cast<std::uint32_t>(w->winId()) == id) return w;
    }
    return nullptr;
  }
  // Whether the modal window keeps keys from `w`: every window but its own
  // children when it is modal for the application, its owners when it is
  // modal for its window.
  static bool Blocks(const QWindow* modal, const QWindow* w) {
    for (const QWindow* p = w; p != nullptr; p = p->transientParent() != nullptr ? p->transientParent() : p->parent()) {
      if (p == modal) return false;
    }
    if (modal->modality() == Qt::ApplicationModal) return true;
    for (const QWindow* p = modal->transientParent(); p != nullptr; p = p->transientParent()) {
      if (p == w) return true;
    }
    return false;
  }

  xcb_connection_t* connection_;
  Cookie (*send_)(xcb_connection_t*, std::uint8_t, std::uint32_t, std::uint32_t, const char*);
  int (*flush_)(xcb_connection_t*);
  // The window a FocusIn sent is on its way for; 0: none.
  std::uint32_t telling_ = 0;
  int onTheWay_ = 0;
  // The modal window told the keyboard watched till it goes.
  QMetaObject::Connection watch_;
  // The last window of its own (no menu) the program's keys were for.
  QPointer<QWindow> lastKeys_;
  // The window the program's connection gives the keys to; 0: none named.
  std::uint32_t keyboard_ = 0;
};

// A modal window that goes while none of the program's windows has the
// keyboard (closed by keys typed ahead before the window manager gave it the
// keyboard, or the window manager giving the keyboard back to no one) would
// leave the clerk's next keys nowhere, the window it was shown over in front
// but not active: that window asks to be activated again.
class OwnerAfterModal final : public QObject {
 public:
  static constexpr int kSettleMs = 250;

  static void Install() {
    static QPointer<OwnerAfterModal> installed;
    if (installed.isNull() && QCoreApplication::instance() != nullptr &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
      installed = new OwnerAfterModal(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(installed);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !w->isModal() || w->windowHandle() == nullptr) return false;
    const QPointer<QWindow> over = w->windowHandle()->transientParent();
    if (over.isNull()) return false;
    QTimer::singleShot(kSettleMs, this, [over] {
      if (over.isNull() || !over->isVisible() || QGuiApplication::focusWindow() != nullptr ||
          QGuiApplication::modalWindow() != nullptr) {
        return;
      }
      over->requestActivate();
    });
    return false;
  }

 private:
  using QObject::QObject;
};

// Tells a key the clerk meant for a box from one typed ahead: a clerk who
// types on while the program works (a row after choosing the customer, a
// code after a quantity, Return right behind the F8 that saves) has keys on
// the way when a box comes up, and the first Return among them would answer
// it unread, the rest going into the window below. Until a box has taken its
// first key, a key press that follows the one before it by less than a
// typist's pause belongs to that run and is dropped; the first key after a
// pause answers as ever.
//
// Every press counts, those of a shortcut too: F8 or F5 never arrive as a
// key press, only as the shortcut override offered before it. The gap is
// measured between the times the window system gave the presses, when it
// gave them: the program may take a second to get to a key typed 30 ms
// after the one before, and that key is still typed ahead. Keys made by the
// program itself carry no time; theirs is when the program took them.
class TypeAhead final : public QObject {
 public:
  static constexpr qint64 kPauseMs = 300;
  // How long keys wait at most for a window shown to take the keyboard
  // (the window system answers its activation later), or for a key's work
  // that never said it was over.
  static constexpr int kMostOpeningMs = 3000;

  // Watches every key of the application from now on; once.
  static void Install() {
    static QPointer<TypeAhead> installed;
    if (installed.isNull() && QCoreApplication::instance() != nullptr) {
      installed = new TypeAhead(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(installed);
      ModalKeyboard::Install();
      OwnerAfterModal::Install();
    }
    if (!installed.isNull()) current_ = installed.data();
  }

  // The box now shown waits for a deliberate key; nullptr: none does.
  static void Guard(QWidget* box) {
    if (current_ != nullptr) {
      current_->box_ = box;
      current_->deaf_ = box != nullptr;
    }
  }
  static bool TakesKeysNow() {
    return current_ == nullptr || !current_->deaf_ || current_->SincePress() >= kPauseMs;
  }
  // Drops every key already on its way (typed before the box showed: the
  // window system holds them until the program reads them, or a busy window
  // does); they would go to the box, or to the window below it, unread. The
  // number of presses dropped.
  static int DropKeysOnTheWay() {
    if (current_ == nullptr) return 0;
    current_->draining_ = true;
    current_->drained_ = 0;
    QCoreApplication::processEvents();
    current_->draining_ = false;
    current_->drained_ += current_->DropHeld();
    return current_->drained_;
  }
  // The box now guarded says that keys were dropped.
  static void Tell() {
    if (current_ != nullptr) current_->TellDropped();
  }

  // The keys typed from now on wait for the window a key typed in `from`
  // opens.
  static int HoldForOpening(QWidget* from) {
    Install();
    // With no window of the program active, no key is typed into it.
    if (current_ == nullptr || QApplication::activeWindow() == nullptr) return 0;
    Opening& o = current_->opening_;
    QWidget* focus = QApplication::focusWidget();
    o.active = true;
    o.from = UnitOf(focus != nullptr ? focus : from);
    o.opened.clear();
    const int generation = ++o.generation;
    QTimer::singleShot(kMostOpeningMs, current_, [generation] { NoWindowCame(generation); });
    return generation;
  }
  // The work of the key is over: a window it showed is waited for; when it
  // showed none, the keys held and those still on their way are dropped.
  static void OpeningDone(int generation) {
    if (current_ == nullptr || !current_->opening_.active || current_->opening_.generation != generation) return;
    if (!current_->OpenedShowing()) NoWindowCame(generation);
  }
  static void OpenedIn(QWidget* window) {
    if (current_ == nullptr || !current_->opening_.active || window == nullptr) return;
    QWidget* unit = UnitOf(window);
    // The window brought forward may be the one the key was typed in (its
    // menu command given again from it): it is the window opened all the
    // same, and takes the keys as soon as it is the active one.
    if (unit == current_->opening_.from) current_->opening_.from = nullptr;
    current_->opening_.opened.emplace_back(unit);
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr) current_->Focused(focus);
  }

  // The keys of `window` wait until as many Release as Hold calls.
  static void Hold(QWidget* window) {
    Install();
    if (current_ != nullptr) current_->holds_.push_back(window);
  }
  static void Release(QWidget* window) {
    if (current_ == nullptr) return;
    std::vector<const QWidget*>& holds = current_->holds_;
    if (const auto at = std::find(holds.rbegin(), holds.rend(), window); at != holds.rend()) {
      holds.erase(std::next(at).base());
    }
    // A key handed on may start a piece of work of its own: the keys that
    // come meanwhile join the queue behind those still waiting, and the
    // hand-on under way goes on with them.
    if (!current_->handingOn_) current_->HandOn();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (strays_.active && (event->type() == QEvent::FocusIn || event->type() == QEvent::WindowActivate)) {
      QTimer::singleShot(0, this, [this] { HandOnStrays(); });
    }
    if (opening_.active && (event->type() == QEvent::Show || event->type() == QEvent::FocusIn ||
                            event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide)) {
      if (auto* w = qobject_cast<QWidget*>(watched)) Opened(w, event->type());
      return false;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key given to the window opened itself, none waiting before it: the
    // window has the keys.
    if (opening_.active && held_.empty()) {
      auto* w = qobject_cast<QWidget*>(watched);
      QWidget* unit = w != nullptr ? UnitOf(w) : nullptr;
      if (unit != nullptr && unit != opening_.from &&
          std::find(opening_.opened.begin(), opening_.opened.end(), unit) != opening_.opened.end()) {
        opening_.active = false;
      }
    }
    if (event->type() == QEvent::KeyRelease) {
      if (key->key() == judgedKey_) released_ = true;
      return !draining_ && (BehindTheBox(watched) || Held(watched, *key));
    }
    // A press comes as its shortcut override, then (unless a shortcut took
    // it) as the key press, each travelling from widget to parent: it is
    // judged once.
    if (!SamePress(event, *key)) {
      Judge(watched, event, *key);
      if (draining_) ++drained_;
    }
    if (draining_) {
      // Not even as a shortcut: F5 typed ahead saves nothing.
      event->accept();
      return true;
    }
    // Typed while a box is up, before the window system gave it the
    // keyboard: the box drops it as it drops those typed before it, and
    // says so, rather than let it wait for the window below.
    if (BehindTheBox(watched)) {
      if (press) TellDropped();
      event->accept();
      return true;
    }
    if (event->type() != QEvent::KeyRelease && !strays_.active && !opening_.active && IntoAGoneMenu(watched)) {
      WaitForTheKeyboard();
    }
    // A press a busy window holds meets no shortcut now: it comes on as a
    // press, which waits, and meets them when handed on.
    if (!press && HoldsKeysOf(watched)) {
      event->accept();
      return true;
    }
    if (press && Held(watched, *key)) return true;
    return press && dropped_;
  }

 private:
  explicit TypeAhead(QObject* parent) : QObject(parent) { clock_.start(); }
  ~TypeAhead() override {
    if (current_ == this) current_ = nullptr;
  }
  // The window system's presses differ by their time; the program's own,
  // timeless, by the release between two presses of a key.
  bool SamePress(const QEvent* event, const QKeyEvent& key) const {
    if (key.key() != judgedKey_) return false;
    if (key.timestamp() != 0) return key.timestamp() == judgedStamp_;
    return judgedStamp_ == 0 && (event == judged_ || !released_);
  }
  void Judge(QObject* watched, const QEvent* event, const QKeyEvent& key) {
    const qint64 now = clock_.elapsed();
    qint64 gap = lastPress_ < 0 ? kPauseMs : now - lastPress_;
    if (key.timestamp() != 0 && judgedStamp_ != 0 && key.timestamp() >= judgedStamp_) {
      gap = static_cast<qint64>(key.timestamp() - judgedStamp_);
    }
    judged_ = event;
    judgedKey_ = key.key();
    judgedStamp_ = key.timestamp();
    released_ = false;
    lastPress_ = now;
    dropped_ = false;
    if (deaf_ && !box_.isNull() && InBox(watched)) {
      if (gap < kPauseMs) {
        // Typed on behind the keys the box came up over: dropped, and the
        // box says so as for those.
        dropped_ = true;
        TellDropped();
      } else {
        deaf_ = false;
      }
    }
  }
  bool BehindTheBox(QObject* watched) const {
    return deaf_ && !box_.isNull() && !InBox(watched) && HoldsKeysOf(watched);
  }
  void TellDropped() const {
    if (auto* box = qobject_cast<QMessageBox*>(box_.data())) {
      box->setInformativeText(QString::fromUtf8(kKeysDropped));
    } else if (auto* told = box_.isNull() ? nullptr : box_->findChild<QLabel*>(QtMessageSink::kKeysDroppedLabel)) {
      told->setText(QString::fromUtf8(kKeysDropped));
      told->show();
    }
  }
  qint64 SincePress() const { return lastPress_ < 0 ? kPauseMs : clock_.elapsed() - lastPress_; }
  // Whether a key reaching `watched` waits: every widget's while a window
  // opens, a busy window's.
  bool HoldsKeysOf(QObject* watched) const {
    const auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    return opening_.active || strays_.active ||
           std::find(holds_.begin(), holds_.end(), w->window()) != holds_.end();
  }
  // A key the window system gave a menu already closed: typed behind the
  // command chosen from it, before the window system let the menu's hold on
  // the keyboard go (a busy program closes the menu late). The menu would
  // swallow it unseen; it is for the window that has the keys next.
  static bool IntoAGoneMenu(QObject* watched) {
    const auto* w = qobject_cast<QWidget*>(watched);
    return w != nullptr && qobject_cast<const QMenu*>(w->window()) != nullptr && !w->window()->isVisible();
  }
  // Every key from now on waits, in the order typed, for a window of the
  // program to have the keyboard again; none in a while: they are dropped
  // and the clerk told.
  void WaitForTheKeyboard() {
    strays_.active = true;
    const int generation = ++strays_.generation;
    QTimer::singleShot(0, this, [this] { HandOnStrays(); });
    QTimer::singleShot(kMostOpeningMs, this, [this, generation] {
      if (!strays_.active || strays_.generation != generation) return;
      strays_.active = false;
      if (DropHeld() > 0) rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE", kKeysDropped);
    });
  }
  void HandOnStrays() {
    if (!strays_.active) return;
    const QWidget* target = QApplication::focusWidget();
    if (target == nullptr || Passing(target->window()) || !target->window()->isActiveWindow()) return;
    strays_.active = false;
    if (!handingOn_) HandOn();
  }
  // The presses among the held keys, which are dropped.
  int DropHeld() {
    int presses = 0;
    for (const HeldKey& k : held_) presses += k.type == QEvent::KeyPress ? 1 : 0;
    held_.clear();
    down_.clear();
    opening_.active = false;
    return presses;
  }

  // A window of its own to the clerk: a top-level window or a window of a
  // main window's area.
  static QWidget* UnitOf(QWidget* w) {
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
      if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p) != nullptr) return p;
    }
    return nullptr;
  }
  static bool Passing(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
  }
  void Shown(QWidget* w) {
    if ((!w->isWindow() && qobject_cast<QMdiSubWindow*>(w) == nullptr) || Passing(w) || w == opening_.from) return;
    opening_.opened.emplace_back(w);
    connect(w, &QObject::destroyed, this, [this, generation = opening_.generation] { Gone(generation); });
    // A window of the main window's area gives its field the focus before
    // it shows.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr) Focused(focus);
  }
  // A window shown or given the focus or the activation while keys wait.
  void Opened(QWidget* w, QEvent::Type type) {
    if (type == QEvent::Show) return Shown(w);
    if (type == QEvent::FocusIn) return Focused(w);
    if (type == QEvent::Hide) {
      if (std::find(opening_.opened.begin(), opening_.opened.end(), w) != opening_.opened.end()) {
        Gone(opening_.generation);
      }
      return;
    }
    // The focus may have been given to the window's field before the window
    // system made it the active one, or be given it once the activation is
    // done.
    if (w->isWindow()) {
      if (QWidget* focus = QApplication::focusWidget(); focus != nullptr) Focused(focus);
      QTimer::singleShot(0, this, [this] {
        if (QWidget* focus = QApplication::focusWidget(); opening_.active && focus != nullptr) Focused(focus);
      });
    }
  }
  // The window opened has the keyboard: the keys held go on to it once
  // what its activation queued has run (the focus set on its first field),
  // those typed meanwhile behind them; with none held, the keys reach it
  // from now on.
  void Focused(QWidget* w) {
    QWidget* unit = UnitOf(w);
    if (unit == nullptr || unit == opening_.from || !unit->window()->isActiveWindow() || Passing(unit->window())) {
      return;
    }
    if (std::find(opening_.opened.begin(), opening_.opened.end(), unit) == opening_.opened.end()) return;
    if (held_.empty()) {
      opening_.active = false;
      return;
    }
    const int generation = opening_.generation;
    QTimer::singleShot(0, this, [this, generation] {
      if (!opening_.active || opening_.generation != generation) return;
      opening_.active = false;
      // Also from inside a hand-on under way, whose key opened the window
      // and runs it modally: that one goes on once the window is closed.
      HandOn();
    });
  }
  // A window opened went (closed with its owner) before it had the keys:
  // when no other is up, no window takes them.
  void Gone(int generation) {
    QTimer::singleShot(0, this, [this, generation] {
      if (!OpenedShowing()) NoWindowCame(generation);
    });
  }
  bool OpenedShowing() const {
    return std::any_of(opening_.opened.begin(), opening_.opened.end(),
                       [](const QPointer<QWidget>& w) { return !w.isNull() && w->isVisible(); });
  }
  // No window took the keys: they were typed for one, and go to no other.
  static void NoWindowCame(int generation) {
    if (current_ == nullptr || !current_->opening_.active || current_->opening_.generation != generation) return;
    if (DropKeysOnTheWay() > 0) rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE", kKeysDropped);
  }
  // Keeps the key when its window is busy or a window opens; a release
  // only when its press was kept (the key that opened the window, or set
  // the window to work, was let go meanwhile).
  bool Held(QObject* watched, const QKeyEvent& key) {
    if (!HoldsKeysOf(watched)) return false;
    if (key.type() == QEvent::KeyRelease) {
      const auto down = std::find(down_.begin(), down_.end(), key.key());
      if (down == down_.end()) return false;
      down_.erase(down);
    } else {
      down_.push_back(key.key());
    }
    held_.push_back({key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                     key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count(), key.timestamp()});
    return true;
  }
  // Hands the held keys on, in the order typed, to the widget that has the
  // keys now, as the window system would have, unless its window is busy;
  // while no widget has them and no window is busy, a key goes nowhere, as
  // the window system's would.
  void HandOn() {
    const bool outer = handingOn_;
    handingOn_ = true;
    while (!held_.empty() && !opening_.active) {
      QWidget* target = QApplication::focusWidget();
      if (target != nullptr ? std::find(holds_.begin(), holds_.end(), target->window()) != holds_.end()
                            : !holds_.empty()) {
        break;
      }
      const HeldKey k = held_.front();
      held_.pop_front();
      if (target == nullptr) continue;
      // Sent by the program: the application offers a press to the
      // shortcuts first, so a function key acts now, in its turn.
      QKeyEvent event(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text, k.autoRepeat,
                      static_cast<quint16>(k.count));
      event.setTimestamp(k.timestamp);
      QApplication::sendEvent(target, &event);
    }
    handingOn_ = outer;
  }

  struct HeldKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode, virtualKey, nativeModifiers;
    QString text;
    bool autoRepeat;
    int count;
    quint64 timestamp;
  };
  bool InBox(QObject* watched) const {
    if (auto* w = qobject_cast<QWidget*>(watched)) return w->window() == box_;
    return box_->windowHandle() != nullptr && watched == box_->windowHandle();
  }

  static inline TypeAhead* current_ = nullptr;
  QElapsedTimer clock_;
  qint64 lastPress_ = -1;
  QPointer<QWidget> box_;
  bool deaf_ = false;
  const QEvent* judged_ = nullptr;
  int judgedKey_ = 0;
  quint64 judgedStamp_ = 0;
  bool released_ = true;
  bool dropped_ = false;
  bool draining_ = false;
  int drained_ = 0;
  std::vector<const QWidget*> holds_;
  std::deque<HeldKey> held_;
  std::vector<int> down_;
  bool handingOn_ = false;
  struct Opening {
    bool active = false;
    int generation = 0;
    QPointer<QWidget> from;
    std::vector<QPointer<QWidget>> opened;
  };
  Opening opening_;
  // Keys waiting for the keyboard to come back from a menu already closed.
  struct Strays {
    bool active = false;
    int generation = 0;
  };
  Strays strays_;
};

// Runs a box modally and keeps it the sink's own: built on the heap and
// watched, so that a window closing while the box runs (a form whose save
// closes it, a timer) takes the box with it without a second deletion; the
// answer is then the box's escape. The typed-ahead guard covers its run.

class RunningBox {
 public:
  explicit RunningBox(QMessageBox* box) : box_(box) {}
  ~RunningBox() { delete box_.data(); }
  RunningBox(const RunningBox&) = delete;
  RunningBox& operator=(const RunningBox&) = delete;

  // The button the clerk chose; nullptr when the box went without an answer.
  QAbstractButton* Exec() {
    TypeAhead::Guard(box_);
    if (TypeAhead::DropKeysOnTheWay() > 0 && !box_.isNull()) {
      box_->setInformativeText(QString::fromUtf8(kKeysDropped));
    }
    if (box_.isNull()) {
      TypeAhead::Guard(nullptr);
      return nullptr;
    }
    box_->exec();
    TypeAhead::Guard(nullptr);
    return box_.isNull() ? nullptr : box_->clickedButton();
  }
  QMessageBox* operator->() const { return box_.data(); }

 private:
  QPointer<QMessageBox> box_;
};

// A file chooser run as the sink runs its boxes: on the heap and watched,
// so that its owner's close takes it along without a second deletion.
std::optional<std::string> RunChooser(QFileDialog* raw) {
  const QPointer<QFileDialog> chooser(raw);
  const bool accepted = chooser->exec() == QDialog::Accepted;
  if (chooser.isNull()) return std::nullopt;
  const QStringList files = chooser->selectedFiles();
  delete chooser.data();
  if (!accepted || files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return files.front().toStdString();
}

// A box taller than its screen would leave its closing words and its
// buttons below the screen's edge: the text of a box that would not fit
// gives way in the middle, cut with "...", its first lines and its last one
// kept, the whole text in the box's tooltip. Plain text runs one line per
// line of the text, wrapped where it is wider than the box lets it be.
void FitOnScreen(QMessageBox& box) {
  const QWidget* over = box.parentWidget();
  const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QFontMetrics metrics(box.font());
  // Room for the title bar, the margins, a note under the text and the buttons.
  constexpr int kAroundTheText = 240;
  const int room = (area.height() - kAroundTheText) / std::max(1, metrics.lineSpacing());
  const int wrapAt = std::max(1, std::min(area.width() / 2, 500));
  const auto rows = [&](const QString& line) {
    return std::max(1, (metrics.horizontalAdvance(line) + wrapAt - 1) / wrapAt);
  };
  const QString whole = box.text();
  const QStringList lines = whole.split(QLatin1Char('\n'));
  int used = 0;
  for (const QString& line : lines) used += rows(line);
  if (used <= room || lines.size() < 3) return;
  QStringList shown;
  used = rows(lines.back()) + 1;
  for (const QString& line : lines) {
    used += rows(line);
    if (used > room) break;
    shown << line;
  }
  shown << QStringLiteral("...") << lines.back();
  box.setText(shown.join(QLatin1Char('\n')));
  box.setToolTip(whole);
}

// Every box of the sink: the program's Italian captions, the default
// button Enter presses, and Esc (or the box going without an answer) taken
// as its last button: "OK", "No" or "Annulla".
rt::BoxButton RunBox(const rt::BoxRequest& request) {
  const FocusReturn back;
  QWidget* owner = request.ownerless ? nullptr : Owner();
  auto* made = new QMessageBox(IconOf(request.icon), FromUtf8(request.title),
                               QtMessageSink::DisplayText(request.text), QMessageBox::NoButton, owner);
  FitOnScreen(*made);
  RunningBox box(made);
  std::vector<std::pair<QPushButton*, rt::BoxButton>> buttons;
  const auto add = [&](const QString& caption, QMessageBox::ButtonRole role, rt::BoxButton id) {
    buttons.emplace_back(box->addButton(caption, role), id);
  };
  switch (request.buttons) {
    case rt::BoxButtons::Ok:
      add(QStringLiteral("OK"), QMessageBox::AcceptRole, rt::BoxButton::Ok);
      break;
    case rt::BoxButtons::YesNo:
      add(QStringLiteral("Sì"), QMessageBox::YesRole, rt::BoxButton::Yes);
      add(QStringLiteral("No"), QMessageBox::NoRole, rt::BoxButton::No);
      break;
    case rt::BoxButtons::YesNoCancel:
      add(QStringLiteral("Sì"), QMessageBox::YesRole, rt::BoxButton::Yes);
      add(QStringLiteral("No"), QMessageBox::NoRole, rt::BoxButton::No);
      add(QStringLiteral("Annulla"), QMessageBox::RejectRole, rt::BoxButton::Cancel);
      break;
  }
  for (const auto& [button, id] : buttons) {
    if (id == request.defaultButton) box->setDefaultButton(button);
  }
  box->setEscapeButton(buttons.back().first);
  const QAbstractButton* chosen = box.Exec();
  for (const auto& [button, id] : buttons) {
    if (button == chosen) return id;
  }
  return buttons.back().second;
}

}  // namespace sink_detail

using sink_detail::FocusReturn;
using sink_detail::FromUtf8;

BoxOwner::BoxOwner(QWidget* owner) : owner_(owner), outer_(sink_detail::Innermost()) {
  sink_detail::Innermost() = this;
}

BoxOwner::~BoxOwner() { sink_detail::Innermost() = outer_; }

QWidget* BoxOwner::Current() {
  for (const BoxOwner* guard = sink_detail::Innermost(); guard != nullptr; guard = guard->outer_) {
    if (guard->owner_) return guard->owner_->window();
  }
  return nullptr;
}

QString QtMessageSink::DisplayText(std::string_view text) {
  QString s = FromUtf8(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString QtMessageSink::NameFilter(std::string_view pattern) {
  if (pattern.empty() || pattern == "*.*") return QString();
  return FromUtf8(pattern);
}

HeldKeys::HeldKeys(QWidget* window) : window_(window) { sink_detail::TypeAhead::Hold(window_); }

HeldKeys::~HeldKeys() { sink_detail::TypeAhead::Release(window_); }

int HoldKeysForOpeningWindow(QWidget* from) { return sink_detail::TypeAhead::HoldForOpening(from); }

void OpeningKeyDone(int hold) { sink_detail::TypeAhead::OpeningDone(hold); }

void RunOpeningKey(QWidget* from, const std::function<void()>& open) {
  const int hold = HoldKeysForOpeningWindow(from);
  open();
  OpeningKeyDone(hold);
}

void HoldKeysOpenedIn(QWidget* window) { sink_detail::TypeAhead::OpenedIn(window); }

QtMessageSink::QtMessageSink() { sink_detail::TypeAhead::Install(); }

int QtMessageSink::ExecGuarded(QDialog& dialog) {
  const QPointer<QDialog> running(&dialog);
  sink_detail::TypeAhead::Guard(&dialog);
  if (sink_detail::TypeAhead::DropKeysOnTheWay() > 0) sink_detail::TypeAhead::Tell();
  const int result = running.isNull() ? QDialog::Rejected : dialog.exec();
  sink_detail::TypeAhead::Guard(nullptr);
  return result;
}

bool QtMessageSink::TakesKeysNow() { return sink_detail::TypeAhead::TakesKeysNow(); }

void QtMessageSink::Show(rt::MessageKind kind, std::string_view title, std::string_view text) {
  sink_detail::RunBox({title, text, sink_detail::IconOf(kind), rt::BoxButtons::Ok, rt::BoxButton::Ok});
}

bool QtMessageSink::Ask(std::string_view title, std::string_view text, bool defaultYes) {
  return sink_detail::RunBox({title, text, rt::BoxIcon::Question, rt::BoxButtons::YesNo,
                              defaultYes ? rt::BoxButton::Yes : rt::BoxButton::No}) == rt::BoxButton::Yes;
}

rt::Answer QtMessageSink::AskYesNoCancel(std::string_view title, std::string_view text) {
  switch (sink_detail::RunBox(
      {title, text, rt::BoxIcon::Question, rt::BoxButtons::YesNoCancel, rt::BoxButton::Yes})) {
    case rt::BoxButton::Yes:
      return rt::Answer::Yes;
    case rt::BoxButton::No:
      return rt::Answer::No;
    default:
      return rt::Answer::Cancel;
  }
}

rt::BoxButton QtMessageSink::TextBox(const rt::BoxRequest& box) { return sink_detail::RunBox(box); }

std::optional<std::string> QtMessageSink::ChooseOpenFile(std::string_view title, std::string_view folder,
                                                         std::string_view pattern) {
  const FocusReturn back;
  auto* chooser = new QFileDialog(sink_detail::Owner(), FromUtf8(title), FromUtf8(folder), NameFilter(pattern));
  chooser->setFileMode(QFileDialog::ExistingFile);
  return sink_detail::RunChooser(chooser);
}

std::optional<std::string> QtMessageSink::ChooseSaveFile(std::string_view title, std::string_view folder,
                                                         std::string_view suggestedName,
                                                         std::string_view pattern) {
  const FocusReturn back;
  QString start = FromUtf8(folder);
  if (!suggestedName.empty()) {
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    start += FromUtf8(suggestedName);
  }
  auto* chooser = new QFileDialog(sink_detail::Owner(), FromUtf8(title), start, NameFilter(pattern));
  chooser->setAcceptMode(QFileDialog::AcceptSave);
  chooser->setFileMode(QFileDialog::AnyFile);
  return sink_detail::RunChooser(chooser);
}

std::optional<std::string> QtMessageSink::ChoosePrinter(std::string_view title,
                                                        const std::vector<std::string>& printers,
                                                        std::string_view current) {
  if (printers.empty()) return std::nullopt;
  const FocusReturn back;
  QStringList items;
  int selected = 0;
  for (size_t i = 0; i < printers.size(); ++i) {
    items << FromUtf8(printers[i]);
    if (printers[i] == current) selected = static_cast<int>(i);
  }
  bool ok = false;
  const QString chosen =
      QInputDialog::getItem(sink_detail::Owner(), FromUtf8(title), QString(), items, selected, false, &ok);
  if (!ok) return std::nullopt;
  return chosen.toStdString();
}

bool QtMessageSink::OpenInViewer(std::string_view path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(FromUtf8(path)));
}

}  // namespace gui
