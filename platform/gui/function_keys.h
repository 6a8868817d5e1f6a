// FunctionKeys: the function keys F1 to F12, and Shift with them, held by one
// window.
//
// The keys are shortcuts of the window, live only while the keyboard focus is
// in the window or one of its child widgets (never application- or
// system-wide), so two windows may hold the same key and only the focused one
// gets it, and a dialog opened over the window takes the keys from it simply
// by having the focus. A key is numbered 1 to 12 (F1 to F12) or 13 to 24
// (Shift+F1 to Shift+F12); its hot-key id is 100 + the number. Numbers
// outside 1 to 24 are ignored. F1 to F6 are the forms' standard keys; F7 and
// above, then Shift with them, are given to the further buttons of a bar, so
// that no button is left for the mouse alone.
#ifndef ZUBO_PLATFORM_GUI_FUNCTION_KEYS_H_
#define ZUBO_PLATFORM_GUI_FUNCTION_KEYS_H_

#include <QKeySequence>
#include <QObject>
#include <array>
#include <vector>

class QShortcut;
class QWidget;

namespace gui {

class FunctionKeys : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 24;
  // The key sequence of key `n`.
  static QKeySequence Sequence(int n);
  static constexpr int HotKeyId(int n) { return 100 + n; }

  // The keys belong to `window`, which owns this object.
  explicit FunctionKeys(QWidget* window);

  // Takes (true) or releases (false) the listed keys.
  void Set(bool take, const std::vector<int>& keys);
  void Take(const std::vector<int>& keys) { Set(true, keys); }
  void Release(const std::vector<int>& keys) { Set(false, keys); }
  void ReleaseAll();
  bool Holds(int n) const;
  std::vector<int> Held() const;

  // The keys of `window`, created on first use; for windows that are not
  // DataWindows (dialogs).
  static FunctionKeys* Of(QWidget* window);

 Q_SIGNALS:
  void pressed(int n);

 private:
  QWidget* window_;
  std::array<QShortcut*, kLast> shortcuts_{};
};

}  // namespace gui

#endif  // ZUBO_PLATFORM_GUI_FUNCTION_KEYS_H_
