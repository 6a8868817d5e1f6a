// The menu commands of the main window and the two menu bars that carry
// them: I_MENU (the manufacturing bar) and MENU1 (the standard bar).
//
// A command is named by its symbol. A subsystem makes its command available
// by installing a handler; a command without one is shown disabled. Every
// command, the class-named ones included, runs only after the session check
// and the exclusive-operation test (TOTLO "1"), so no window reaches the
// data while another workstation works on them alone or after the session
// was closed elsewhere. Which operators have a command is one table (rights
// letters); a command with no entry there is every operator's.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace shell {

inline constexpr std::string_view kNotYetAvailable = "non ancora disponibile";

// One entry of a menu: a command, a popup (children) or a separator.
struct MenuItem {
  std::string text;     // with "&" before the mnemonic; "-" for a separator
  std::string command;  // symbol; empty for a popup or a separator
  std::vector<MenuItem> children;
  bool IsSeparator() const { return text == "-"; }
  bool IsPopup() const { return command.empty() && !IsSeparator(); }
};

// The top-level entries of a bar: I_MENU when `manufacturing`, else MENU1.
const std::vector<MenuItem>& MenuBar(bool manufacturing);

// Every command symbol of a bar, in menu order, each once.
std::vector<std::string> CommandsOf(const std::vector<MenuItem>& bar);

// The rights letters that have a command ("" every operator): the
// login-operator maintenance, the release of the exclusive flag and the
// company identity are the administrator's.
std::string_view CommandRights(std::string_view symbol);
// True when an operator of `rightsLetter` has the command ("Z" has all).
bool CommandAllowed(std::string_view symbol, std::string_view rightsLetter);

class Commands {
 public:
  // Gets the main window (a shell::MAINWINDOW), the owner of the windows a
  // command opens; its MdiArea() holds the child windows.
  using Handler = std::function<void(QWidget* owner)>;

  // The commands of the program.
  static Commands& Program();

  void Install(std::string symbol, Handler handler);
  void Remove(std::string_view symbol);
  bool Available(std::string_view symbol) const;

  // Runs an available command for `owner` after `sessionAlive` and
  // TOTLO("1") passed. False when the command is not available or a check
  // stopped it.
  bool Dispatch(std::string_view symbol, QWidget* owner, const std::function<bool()>& sessionAlive) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace shell
