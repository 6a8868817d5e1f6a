// Test helper: key presses as the window system gives them, each with the
// time it was pressed at.
#ifndef ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace gui::guitest {

// A press of `key` at `stamp` ms of the window system's clock, to `target`:
// first offered to the shortcuts (F8 of a form never comes further), then,
// unless one took it, as a key press and its release.
inline void PressAt(QWidget* target, Qt::Key key, ulong stamp) {
  if (qt_sendShortcutOverrideEvent(target, stamp, key, Qt::NoModifier)) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  press.setTimestamp(stamp);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  release.setTimestamp(stamp + 20);
  QApplication::sendEvent(target, &release);
}

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_
