// The "Particolari" and "Riepilogo" tabs of the job-order window: the job
// order's copy of the bill of materials as the tree pane shows it in its
// job-order mode, and the summary of its parts, standard beside effective,
// with the two totals.
#ifndef ZUBO_PRODUCTION_COMMDETT_PARTS_H_
#define ZUBO_PRODUCTION_COMMDETT_PARTS_H_

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "plant/commpa.h"
#include "plant/commpa_v.h"

class QLineEdit;
class QVBoxLayout;

namespace gui {
class DataBrowser;
}

namespace production {

class ESPLOSOTV;

class TCCOMM_PARTICOLARI : public QWidget {
  Q_OBJECT

 public:
  // `expandState` is told what the next EXPANDALL does (true: expand).
  TCCOMM_PARTICOLARI(QWidget* parent, std::function<void(bool nextExpands)> expandState);
  ~TCCOMM_PARTICOLARI() override;

  // Shows the tree of the job order `nprot` (a stored one), all expanded.
  void FILTRA(const std::string& nprot, const std::string& descr);
  ESPLOSOTV* Pane() const { return pane_; }

  void NUOVO();
  void DETTAGLIO();
  void RIMUOVI();
  // Expands or collapses the whole tree, in turn.
  void EXPANDALL();
  // Prints the tree (its print dialog chooses what).
  void STAMPA(const std::string& title);

 private:
  std::function<void(bool)> expandState_;
  plant::COMMPA_V nodes_;
  QVBoxLayout* layout_;
  ESPLOSOTV* pane_ = nullptr;
  std::string code_;
  bool expand_ = true;  // LEXPAND
};

class TCCOMM_RIEPILOGO : public QWidget {
  Q_OBJECT

 public:
  explicit TCCOMM_RIEPILOGO(QWidget* parent);

  // The parts of `nprot` and their totals.
  void FILTRA(const std::string& nprot);
  // Prints the parts of the last FILTRA with its totals ("PrDistC.pdf" of
  // the program folder); the list stays on the part it stood on.
  void STAMPA(const std::string& title);
  gui::DataBrowser* Browser() const { return browser_; }
  QLineEdit* T_STAND() const { return stand_; }
  QLineEdit* T_EFF() const { return eff_; }

 private:
  plant::COMMPA parts_;
  double standard_ = 0;
  double effective_ = 0;
  gui::DataBrowser* browser_;
  QLineEdit* stand_;
  QLineEdit* eff_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_COMMDETT_PARTS_H_
