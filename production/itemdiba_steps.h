// TABCOMP_LAVORAZIONE: the "Lavorazioni" page of a product's bill of
// materials: the processing steps of its tree in their order, each with its
// standard hours and time, and the two totals of RICALCOLA.
#ifndef ZUBO_PRODUCTION_ITEMDIBA_STEPS_H_
#define ZUBO_PRODUCTION_ITEMDIBA_STEPS_H_

#include <QWidget>
#include <string>

#include "plant/dist_v.h"

class QHBoxLayout;
class QLineEdit;

namespace gui {
class DataBrowser;
}

namespace production {

// The columns of a steps pane, a product's or a job order's: priority,
// code, description, object, unit, standard hours and duration.
void AddStepColumns(gui::DataBrowser& browser);

// What every steps pane shows, a product's or a job order's, built into
// `pane`: the steps browser "CTEMPI" over `nodes` (ordered and scoped by the
// pane) with the step columns, and under it, behind the caption "Totale",
// the two read-only totals "SL_TOTORE" (standard hours) and "SL_TOTTMP"
// (time). `bottom` is the row of the totals, where a pane puts its own
// buttons at the left.
struct StepsPane {
  gui::DataBrowser* browser = nullptr;
  QLineEdit* hours = nullptr;
  QLineEdit* time = nullptr;
  QHBoxLayout* bottom = nullptr;
};
StepsPane MakeStepsPane(QWidget& pane, data::DataTable& nodes);

class TABCOMP_LAVORAZIONE : public QWidget {
  Q_OBJECT

 public:
  TABCOMP_LAVORAZIONE(std::string code, QWidget* parent);

  // Lists the product's steps again and shows their totals.
  void FILTRA();

  gui::DataBrowser* Browser() const { return browser_; }
  QLineEdit* SL_TOTORE() const { return hours_; }
  QLineEdit* SL_TOTTMP() const { return time_; }

 private:
  std::string code_;
  plant::DIST_V nodes_;
  gui::DataBrowser* browser_ = nullptr;
  QLineEdit* hours_ = nullptr;
  QLineEdit* time_ = nullptr;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_ITEMDIBA_STEPS_H_
