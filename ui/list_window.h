// ListWindow: the base of every maintenance window of a table: a row of image
// buttons in a group box along the top (AIUTO at the left; STAMPA, NUOVO,
// MODIFICA, ELIMINA and ABBANDONA at the right, or the set a window asks
// for), a read-only browser of the table below, and room for a window's own
// controls above and below the browser (tabs, search boxes, an entry row).
//
// Contract (every window inherits it):
// - A button runs the virtual operation of its own name. Its function key
//   (AIUTO F1, NUOVO F2, MODIFICA F3, ABBANDONA F4, SALVA F5, ELIMINA F6,
//   STAMPA F7, or the key its spec names) runs it too while the focus is in
//   the window, and its tooltip names the key ("F2 - Nuovo Inserimento").
//   Every button has a key: one without a key of its own, or whose key
//   another button holds, takes the first free from F7 up; only a button
//   whose spec says kNoKey has none (a key that would act unseen when
//   pressed in a form over the list that left). The keys typed on behind
//   a key whose operation opens a window (AIUTO, NUOVO, MODIFICA, STAMPA)
//   go to that window once it is up, never to the list. Esc runs
//   ABBANDONA. Ctrl+Tab / Ctrl+PageDown show the next page of the window's
//   tabs, Ctrl+Shift+Tab / Ctrl+PageUp the one before (ui/tab_keys.h). An operation acts only when its button is enabled, so a key
//   never does what a disabled button would not.
// - Buttons stay in step with the table: one that needs a record is enabled
//   only while the table stands on one, re-checked after every change of the
//   table (append, delete, scope, order, movement) once the event loop runs;
//   Allowed() adds a window's own rules. A button whose target is not built
//   yet (available = false; STAMPA of the standard set, AIUTO of a topic
//   without a help page) stays disabled with "non ancora disponibile".
// - The window has no close box: ABBANDONA closes it, whether it sits in
//   the MDI area (ShowInArea) or runs modally (ExecModal, where closing the
//   dialog runs ABBANDONA too).
// - The browser follows the table: a record that a detail dialog writes
//   through the same table object shows at once. It is the shared browser
//   BROW2: a window that is also a ListOwner opens its detail form on a
//   double click.
// - Boxes shown while an operation runs belong to this window.
// - A type-ahead search box (AddSearchBox) calls OnSearch at every change
//   typed; searches seek the beginning of a key, as a user types it. A
//   search that finds nothing says so beside its box. The arrows, the page
//   keys and Ctrl+Home/Ctrl+End typed in a search box move the browser's
//   current row.
// - On first show, fields are sized to their characters, the window to its
//   caption (ui/form_look.h), and the focus is in the browser unless the
//   window put it in a field of its own. A key a field refuses is said
//   beside it (ui/refused_keys.h).
//
// A window of this shape is built in four steps (see CAUSALI, the
// smallest): the constructor passes caption, table and buttons, adds its
// columns to Browser() and its own controls to AboveBrowser() or
// BelowBrowser(), and names its help topic; the operations it offers are
// overridden and call the window's headless rules (which show their own
// messages); NUOVO and MODIFICA open a DetailDialog subclass on the same
// table object; a function Open...Window(QMdiArea*) is what the menu
// command calls.
#ifndef ZUBO_UI_LIST_WINDOW_H_
#define ZUBO_UI_LIST_WINDOW_H_

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/refusal.h"
#include "platform/db/dbserver.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_window.h"

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ListWindow : public gui::DataWindow {
  Q_OBJECT

 public:
  // One button of the bar: its name (also the operation and the image),
  // tooltip, and whether it stands at the left end.
  struct ButtonSpec {
    std::string name;
    QString tooltip;
    std::string image = {};  // empty: the image of the same name
    bool left = false;
    int key = 0;               // F1-F12; 0: the standard key of its name; -1: the first free from F7;
                               // kNoKey: none
    bool needsRecord = false;  // enabled only while the table stands on a record
    bool available = true;     // false: disabled, "non ancora disponibile"
  };
  static constexpr int kNoKey = -2;
  // The property true on a button built with kNoKey.
  static constexpr const char* kNoKeyProperty = "zuboNoKey";
  // AIUTO, STAMPA (the table print, ui/table_print.h), NUOVO, MODIFICA,
  // ELIMINA, ABBANDONA.
  static std::vector<ButtonSpec> StandardButtons();
  // The standard key of an operation's name; 0 for none.
  static int StandardKey(std::string_view name);

  ListWindow(const QString& caption, std::unique_ptr<db::DbServer> table, std::vector<ButtonSpec> buttons,
             QWidget* parent = nullptr);

  gui::DataBrowser* Browser() const { return browser_; }
  QPushButton* Button(const std::string& name) const;
  bool ButtonEnabled(const std::string& name) const;
  // Gives a button a new tooltip that still names its key.
  void SetButtonTooltip(const std::string& name, const QString& tooltip);
  // Puts the buttons in step with the table now (it runs by itself after
  // every change of the table).
  void UpdateButtons();

  // Puts the window into the MDI area without a close box.
  QMdiSubWindow* ShowInArea(QMdiArea* area);
  // Runs the window modally over `owner` until ABBANDONA (or a choice)
  // closes it; the window is deleted afterwards.
  int ExecModal(QWidget* owner);
  // Closes the window wherever it is shown.
  void CloseWindow();

  // The operations of the buttons; each does nothing in the base but AIUTO,
  // which shows the help topic, STAMPA, which prints the browser's rows under
  // its column headers and the window's caption (PrintTable), and ABBANDONA,
  // which closes.
  virtual void AIUTO();
  virtual void STAMPA();
  virtual void NUOVO() {}
  virtual void MODIFICA() {}
  virtual void ELIMINA() {}
  virtual void ABBANDONA() { CloseWindow(); }

  // Refuses what was typed in the window's own fields because of one field:
  // shows `message` in an error box, puts the focus on the control named
  // `field` (its text selected). Returns false.
  bool Refuse(const std::string& field, std::string_view message);
  bool Refuse(const data::Refusal& refusal) { return Refuse(refusal.field, refusal.message); }

 protected:
  // Runs the operation of a button by name when its button is enabled.
  void RunOperation(const std::string& name);
  // The operations of a window's own buttons: true when `name` was one.
  virtual bool RunOwnOperation(const std::string& name);
  void OnFunctionKey(int n) override;
  void OnNotify(const db::Notification& n) override;
  void showEvent(QShowEvent* event) override;
  // A window's own rule for enabling a button, beside the table's state.
  virtual bool Allowed(const std::string& name) const;
  // The help topic of AIUTO and F1; without a help page AIUTO is not available.
  void SetHelpTopic(std::string topic);

  QVBoxLayout* AboveBrowser() const { return above_; }
  QVBoxLayout* BelowBrowser() const { return below_; }
  // A search box below the browser; OnSearch(name, text) runs as it is typed
  // and answers whether a record matched (false: the box says so).
  QLineEdit* AddSearchBox(const std::string& name, int maxLength, bool upperCase, QBoxLayout* into = nullptr);
  virtual bool OnSearch(const std::string& name, const QString& text);

 private:
  struct ButtonState {
    QPushButton* button;
    ButtonSpec spec;
  };
  void SetAvailable(ButtonState& state, bool available);
  void ScheduleButtonUpdate();

  gui::DataBrowser* browser_;
  QVBoxLayout* above_;
  QVBoxLayout* below_;
  std::map<std::string, ButtonState> buttons_;
  std::map<int, std::string> byKey_;
  std::string helpTopic_;
  bool updatePending_ = false;
  bool shown_ = false;
};

}  // namespace ui

#endif  // ZUBO_UI_LIST_WINDOW_H_
