// RIFLUX: the flow register window ("Flussi Ricevute Bancarie") of one of
// the firm's bank accounts: the flows presented, received (outcomes) and
// recalled, in three tabs; a new flow, a flow's detail, the recall of a
// presented flow, the deletion of a recalled one, and the reading of a
// bank's return flow on the received tab. Leaving empties the work table.
#ifndef ZUBO_RIBA_RIFLUX_H_
#define ZUBO_RIBA_RIFLUX_H_

#include <QDialog>
#include <memory>
#include <string>

#include "duedates/reports/saldi_logic.h"
#include "platform/db/dbserver.h"
#include "riba/flow_issue.h"
#include "riba/ribafl.h"

class QPushButton;
class QTabBar;

namespace gui {
class DataBrowser;
}

namespace riba {

class RIFLUX : public QDialog {
  Q_OBJECT

 public:
  RIFLUX(QWidget* owner, db::DbServer& todo, duedates::reports::RibaOpening opening, FlowEnv env);
  ~RIFLUX() override;

  QPushButton* Button(const char* name) const;
  QTabBar* Tabs() const { return tabs_; }
  gui::DataBrowser* Browser() const { return browser_; }
  // The mode letter of the selected tab: "P", "E", "R".
  std::string Mode() const;

  void FILTRA();
  void NUOVO();
  void MODIFICA();
  void ELIMINA();
  void ABBANDONA();

 protected:
  void reject() override;

 private:
  void OpenSelection(const std::string& mode, double total, const std::string& flow, const std::string& name);

  db::DbServer& todo_;
  duedates::reports::RibaOpening opening_;
  FlowEnv env_;
  std::unique_ptr<RIBAFL> register_;
  QTabBar* tabs_ = nullptr;
  gui::DataBrowser* browser_ = nullptr;
  QPushButton* nuovo_ = nullptr;
  QPushButton* modifica_ = nullptr;
  QPushButton* elimina_ = nullptr;
  bool leaving_ = false;
};

// Opens the bank-receipt window the balances dialog asks for: the selection
// on the payable side, the register on the receivable side.
void OpenBankReceipts(QWidget* owner, db::DbServer& todo, const duedates::reports::RibaOpening& opening);

}  // namespace riba

#endif  // ZUBO_RIBA_RIFLUX_H_
