// RIBA: the bank-receipt selection dialog ("<word> Ricevute Bancarie"). It
// copies the due dates a flow may take into the work table, shows them with
// their tick, keeps the total of the ticked rows, and issues the flow or
// prints the list. The due-date table belongs to the caller.
//
// Ticking: Space, a typed letter, or a double click on a row toggles its
// tick (a new flow only); a blank unticks. A flow refused because its due
// dates changed meanwhile leaves the list showing them as they now stand
// (ReselectWorkTable).
#ifndef ZUBO_RIBA_RIBA_DIALOG_H_
#define ZUBO_RIBA_RIBA_DIALOG_H_

#include <QDialog>
#include <functional>
#include <memory>

#include "duedates/reports/saldi_logic.h"
#include "platform/db/dbserver.h"
#include "riba/flow_issue.h"
#include "riba/ribafl.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {
class DataBrowser;
}

namespace riba {

// The run's settings for a flow: SIA, export folder, company, printer.
FlowEnv ProgramFlowEnv();

class RIBA : public QDialog {
  Q_OBJECT

 public:
  // `stored` runs after a flow was stored (the register window's FILTRA).
  RIBA(QWidget* owner, db::DbServer& todo, duedates::reports::RibaOpening opening, FlowEnv env,
       std::function<void()> stored = {});
  ~RIBA() override;

  QPushButton* Button(const char* name) const;
  QLineEdit* Field(const char* name) const;
  gui::DataBrowser* Browser() const { return browser_; }

  // The tick of the current row ("X" or blank) and the total after it.
  void B_OK(const std::string& tick);
  void RITOT();
  void STAMPA();
  void FLUSSO(bool print = false, bool store = false);
  void ABBANDONA();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  FlowRequest Request() const;
  void Leave(bool emptyWorkTable);

  db::DbServer& todo_;
  duedates::reports::RibaOpening opening_;
  FlowEnv env_;
  std::function<void()> stored_;
  std::unique_ptr<S_RIBA> work_;
  gui::DataBrowser* browser_ = nullptr;
  QLineEdit* ctscad_ = nullptr;
  QLineEdit* cbanca_ = nullptr;
  QLineEdit* totRiba_ = nullptr;
  QLineEdit* cdes_ = nullptr;
  QLabel* periodo_ = nullptr;
  QPushButton* flusso_ = nullptr;
  QPushButton* stampa_ = nullptr;
  QPushButton* abbandona_ = nullptr;
  double ntot_ = 0;
  bool selected_ = false;
  bool leaving_ = false;
};

}  // namespace riba

#endif  // ZUBO_RIBA_RIBA_DIALOG_H_
