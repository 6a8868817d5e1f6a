// Test helper: key presses as the window system gives them, each with the
// time it was pressed at.
#ifndef ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace gui::guitest {

// A press of `key` at `stamp` ms of the window system's clock, to `target`:
// first offered to the shortcuts (F8 of a form never comes further), then,
// unless one took it, as a key press and its release. `text` is what the key
// types into a field (none by default).
inline void PressAt(QWidget* target, Qt::Key key, ulong stamp, const QString& text = {}) {
  if (qt_sendShortcutOverrideEvent(target, stamp, key, Qt::NoModifier, text)) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  press.setTimestamp(stamp);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  release.setTimestamp(stamp + 20);
  QApplication::sendEvent(target, &release);
}

// A key and the text it types.
using TypedKey = std::pair<Qt::Key, QString>;

// Where a typed key goes: to the modal window first (a box that came up
// takes the key), or, as the window system gives it, to an open menu or
// list (which holds the keyboard), else to the widget that has the keyboard
// focus when the program reads it, else to the active window.
enum class KeysTo { kModalFirst, kFocus };

// A clerk typing `run` without waiting for the program, a key every
// `everyMs` ms, or, at 0, every key queued at once before the event loop
// turns. Each key goes to whatever holds the keys when the window system
// hands it on, from the event loop, so that the typing goes on while a key's
// work shows a box or turns an event loop of its own. Keys sent to the focus
// are typed as the window system takes them, by a clock of their own: they
// queue up while the program is busy (building a window) and carry the times
// they were typed at; the others come from the loop's timer, 30 ms apart.
class TypistAhead {
 public:
  TypistAhead(std::vector<TypedKey> run, int everyMs, KeysTo to = KeysTo::kModalFirst)
      : run_(std::move(run)),
        to_(to),
        stepMs_(to == KeysTo::kFocus && everyMs > 0 ? everyMs : 30),
        typed_(std::make_shared<size_t>(0)) {
    if (everyMs == 0) {
      while (next_ < run_.size()) HandOn();
      return;
    }
    if (to == KeysTo::kFocus) {
      clock_ = std::thread([this, everyMs] {
        while (next_ < run_.size() && !stop_) {
          std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
          HandOn();
        }
      });
      return;
    }
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ == run_.size()) return timer_.stop();
      HandOn();
    });
    timer_.start(everyMs);
  }
  ~TypistAhead() {
    stop_ = true;
    if (clock_.joinable()) clock_.join();
  }
  TypistAhead(const TypistAhead&) = delete;
  TypistAhead& operator=(const TypistAhead&) = delete;
  // Every key handed on to the program.
  bool Done() const { return *typed_ == run_.size(); }

 private:
  void HandOn() {
    const auto [key, text] = run_[next_];
    const ulong stamp = 5000000 + static_cast<ulong>(stepMs_) * next_;
    ++next_;
    QMetaObject::invokeMethod(
        qApp,
        [typed = typed_, key, text, stamp, to = to_] {
          QWidget* target =
              to == KeysTo::kModalFirst ? QApplication::activeModalWidget() : QApplication::activePopupWidget();
          if (target == nullptr) target = QApplication::focusWidget();
          if (target == nullptr && to == KeysTo::kFocus) target = QApplication::activeWindow();
          if (target != nullptr) PressAt(target, key, stamp, text);
          ++*typed;
        },
        Qt::QueuedConnection);
  }
  std::vector<TypedKey> run_;
  KeysTo to_;
  int stepMs_;
  size_t next_ = 0;
  std::shared_ptr<size_t> typed_;
  QTimer timer_;
  std::atomic<bool> stop_ = false;
  std::thread clock_;
};

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_
