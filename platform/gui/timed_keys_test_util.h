// Test helper: key presses as the window system gives them, each with the
// time it was pressed at.
#ifndef ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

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

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_TIMED_KEYS_TEST_UTIL_H_
