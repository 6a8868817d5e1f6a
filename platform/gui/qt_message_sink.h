// QtMessageSink: the program's message sink, with real dialogs. Boxes are
// QMessageBoxes with the program's Italian buttons ("OK", "Sì", "No",
// "Annulla"), owned by the window a BoxOwner names while it lives, else by the
// active window (an ownerless TextBox by none), and safe from that window's closing while they run; keys
// typed ahead before a box came up do not answer it (the first key after a
// typist's pause does) and the box says it dropped them, nor do the keys a busy window holds (HeldKeys) or those
// typed for a window still opening (HoldKeysForOpeningWindow); on an X display the keys the server sends
// to a window a modal one blocks (the window manager has not yet made the modal one active) go to the modal one,
// where Qt would drop them; a CR in a text (alone or before LF) is a new line; a box taller than its screen
// keeps its first lines and its last one, "..." between, the whole text in its tooltip. File choosers are QFileDialogs, the printer chooser a list,
// and the viewer is the desktop's (QDesktopServices). The program installs
// one at start with rt::SetMessageSink.
#ifndef ZUBO_PLATFORM_GUI_QT_MESSAGE_SINK_H_
#define ZUBO_PLATFORM_GUI_QT_MESSAGE_SINK_H_

#include <QPointer>
#include <QString>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string_view>

#include "platform/rt/messages.h"

namespace gui {

// Names the owner window of every box and chooser shown while it lives: the
// windows' operations set it, so that the logic they call, which names no
// window, still shows its boxes over the window the user works in. Guards
// nest; the innermost one whose window still exists wins.
class BoxOwner {
 public:
  explicit BoxOwner(QWidget* owner);
  ~BoxOwner();
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;

  // The top-level window of the innermost live guard; nullptr when none.
  static QWidget* Current();

 private:
  QPointer<QWidget> owner_;
  BoxOwner* outer_;
};

// While one lives, the keys typed for `window` (its fields, its grid, its
// function keys) wait instead of reaching it, and are handed on in the order
// typed once the last one ends, each to the widget that has the keys by then:
// what a window busy with a piece of work that turns the event loop (a save)
// reads early would land in a field the work is still changing, or meet a
// guard meant for the work itself. Keys for another window (a box the work
// shows) reach it at once; a box that comes up drops the keys still waiting
// with the others typed before it and those typed on while it is up, and
// says so. Holds nest.
class HeldKeys {
 public:
  explicit HeldKeys(QWidget* window);
  ~HeldKeys();
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  QWidget* window_;
};

// A key that opens a window was typed in `from` (a list's F2 or F3, a
// form's key of a dialog, a menu's letter): the keys typed from now on wait,
// whatever window the window system gives them to, and go to the window the
// key opens once it has the keyboard, in the order typed; never to a window
// that was there before, which would take them for its own (a date, a
// save). A key handed on that opens a window of its own keeps the keys
// behind it for that one. A box that comes up instead drops them with the
// others typed before it and says so. The hold's mark, for OpeningKeyDone.
int HoldKeysForOpeningWindow(QWidget* from);
// The work of the key that began hold `hold` is over. A window it showed
// still gets the keys once it has the keyboard (held a few seconds at most);
// when it showed none (an empty list's F3), or what it showed went before
// taking the keyboard, the keys held and those still on their way are
// dropped and the clerk told.
void OpeningKeyDone(int hold);
// Runs `open`, the work of a key typed in `from` that opens a window, with
// the keys typed meanwhile held for that window as above.
void RunOpeningKey(QWidget* from, const std::function<void()>& open);
// The window a key that opens a window brought forward instead (it was open
// already): the keys held for the opening go to it.
void HoldKeysOpenedIn(QWidget* window);

class QtMessageSink final : public rt::MessageSink {
 public:
  // Starts watching the application's keys (QApplication must exist), so
  // that a box does not take keys typed ahead before it came up.
  QtMessageSink();

  // Whether a key pressed now would reach the box that is up: false while
  // the clerk's run of keys typed ahead goes on.
  static bool TakesKeysNow();
  // Runs a picker modally as the boxes run: the keys typed before it showed
  // and the run typed on behind them do not reach it, and its label named
  // kKeysDroppedLabel, hidden till then, says so. The dialog's result.
  static int ExecGuarded(QDialog& dialog);
  static constexpr const char* kKeysDroppedLabel = "FTTASTI";

  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override;
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override;
  rt::Answer AskYesNoCancel(std::string_view title, std::string_view text) override;
  std::optional<std::string> ChooseOpenFile(std::string_view title, std::string_view folder,
                                            std::string_view pattern) override;
  std::optional<std::string> ChooseSaveFile(std::string_view title, std::string_view folder,
                                            std::string_view suggestedName,
                                            std::string_view pattern) override;
  std::optional<std::string> ChoosePrinter(std::string_view title, const std::vector<std::string>& printers,
                                           std::string_view current) override;
  bool OpenInViewer(std::string_view path) override;
  // The box with the icon and buttons asked; an ownerless box has no parent
  // window even while a BoxOwner names one.
  rt::BoxButton TextBox(const rt::BoxRequest& box) override;

  // The text of a message as the box shows it: CR LF and lone CR become LF.
  static QString DisplayText(std::string_view text);
  // A chooser's name filter for a pattern ("*.csv"; "" and "*.*" mean all).
  static QString NameFilter(std::string_view pattern);
};

}  // namespace gui

#endif  // ZUBO_PLATFORM_GUI_QT_MESSAGE_SINK_H_
