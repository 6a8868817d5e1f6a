// MOVIFORM: the document window. The header controls above, the row grid
// below (MOVIDETAIL), the tool buttons in the bar; every key and button is
// forwarded to MoviformLogic, and the window shows the state the logic
// leaves. Non-modal: the lists open it and go on.
//
// Contract:
// - F1 help, F2 insert row, F4 abandon, F5 save, F6 remove row belong to the
//   window while it has the focus; Esc and the close box abandon.
// - A save or event the logic refuses puts the focus on the control it names.
// - A command of the bar, by its key (which leaves the focus where it is) or
//   by a click, first takes what is typed in the fields and the row's cell
//   being edited, as the save does; a typed value refused in words (a date
//   that is no date) stops it, nothing stored.
// - The keys typed while a code is entered or another action runs wait for
//   it to end, then reach the fields in the order typed (a box the action
//   shows drops them and says so).
// - The window closes itself when the logic closes the document (a finished
//   save, an abandon); the opener hears it through `refreshOpener`.
#ifndef ZUBO_DOCUMENTS_FORM_MOVIFORM_H_
#define ZUBO_DOCUMENTS_FORM_MOVIFORM_H_

#include <QHash>
#include <functional>
#include <memory>
#include <string>

#include "data/lockr.h"
#include "documents/form/form_state.h"
#include "documents/form/moviform_logic.h"
#include "ui/detail_dialog.h"

class QLabel;
class QTableView;

namespace documents::form {

class MovidetailModel;

class MOVIFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  MOVIFORM(QWidget* owner, const FormParams& params, MOVIDOC* header, std::function<void(uint32_t recno)> refreshOpener);
  ~MOVIFORM() override;

  MoviformLogic& Logic() { return *logic_; }
  QTableView* Grid() const { return grid_; }
  // Shows the state again (after the logic changed it).
  void ShowState();
  // The line record of the grid's current row; 0 when none is current.
  uint32_t CurrentRow() const;

 protected:
  bool Save() override;
  bool QueryAbandon() override;
  void SaveUnavailable() override;
  bool Busy() const override { return commanding_; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void EnterCode();
  bool enteringCode_ = false;
  void Build();
  void TakeControls();
  // What the clerk typed and has not left yet (a header field, a row's
  // cell) taken as a save takes it, before a command of the bar runs; false
  // when a typed value was refused in words (a date that is no date), the
  // command then not run.
  bool TakeTyped();
  void Focus(const std::string& control);
  // A button served by a dialog the program installed.
  bool Provided(const std::string& button) const;
  void Run(const std::function<void()>& action);
  // An action of Run is under way: a box it shows takes the focus from a
  // field without the clerk leaving it.
  bool running_ = false;
  // A command of the bar is under way (a print, a conversion): the form
  // neither saves nor closes under it.
  bool commanding_ = false;
  // The public-administration references of a sale (PACOD).
  void RIFPA();
  // Keeps the form no wider than its screen: the boxes whose text may be
  // cut give up width, the widest first, down to a dozen characters each;
  // a form shown past the screen's edge is moved inside.
  void FitToScreen();
  // The room and boxes the form was last fitted to.
  QString fitted_;

  std::unique_ptr<MoviformLogic> logic_;
  // The document this form holds is said to be open here when another
  // window of the program is refused it.
  data::LockHolderName holderName_;
  MovidetailModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QHash<QString, QWidget*> controls_;
  QLabel* state_ = nullptr;
  QLabel* ftNome_ = nullptr;
  QLabel* ftDest_ = nullptr;
  bool showing_ = false;
};

// Opens the document form for a document kind: a new document when
// `params.recno` is 0, else the stored header of that record. `header` is
// the opener's header table (null: the form opens its own); `refreshOpener`
// reloads the opener's list when the form saves or abandons.
MOVIFORM* EDITFORM(QWidget* owner, const FormParams& params, MOVIDOC* header = nullptr,
                   std::function<void(uint32_t recno)> refreshOpener = {});

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_MOVIFORM_H_
