// PRDETT: the print dialog of a bill-of-materials tree ("Stampa dettaglio"):
// which of five reports, and whether to print it or only view it. The two
// choices on the selected node are disabled when the tree has none; in a
// job order the captions name the job order instead of the product.
#ifndef ZUBO_PRODUCTION_PRDETT_H_
#define ZUBO_PRODUCTION_PRDETT_H_

#include <functional>

#include <QDialog>

#include "production/core/bom_reports.h"

class QRadioButton;

namespace production {

class PRDETT : public QDialog {
  Q_OBJECT

 public:
  PRDETT(QWidget* owner, bool selection, bool jobOrder);

  bool LCONFERMA = false;
  TreeReport NTIPOST = TreeReport::kSummary;
  bool LSTAMPA = false;

  // Records the choice and closes: "Stampa" prints, "Visualizza" only views.
  void STAMPA(bool preview = false);
  void PREVIEW() { STAMPA(true); }
  void ANNULLA() { reject(); }
  QRadioButton* Option(TreeReport report) const;

 protected:
  // F8 views, F7 prints, F4 abandons, as the buttons' tooltips say.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void POSTINIT(bool selection, bool jobOrder);
};

// Shows the dialog modally; tests answer it through the runner instead.
using PrintDialogRunner = std::function<void(PRDETT& dialog)>;
void RunPrintDialog(PRDETT& dialog);
void SetPrintDialogRunner(PrintDialogRunner runner);

}  // namespace production

#endif  // ZUBO_PRODUCTION_PRDETT_H_
