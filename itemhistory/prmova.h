// PRMOVA: the print of an item's history ("PrMovA.pdf" of the program
// folder, A4 portrait): the title with the item, a summary block (supplier,
// last purchase and sale, the year's totals) and one framed line per
// movement, sent to the program's default printer.
//
// The rows printed are those the window shows the operator: the rights that
// hide costs in the window hide them in the print. An older file is removed
// before drawing, so a failed drawing never prints a stale one.
#ifndef ZUBO_ITEMHISTORY_PRMOVA_H_
#define ZUBO_ITEMHISTORY_PRMOVA_H_

#include <string>
#include <vector>

#include "itemhistory/itemmovi.h"
#include "itemhistory/itemmovi_logic.h"
#include "pdf/mdpdf.h"
#include "pdf/propfile.h"
#include "registry/registry_report.h"

namespace itemhistory {

class PRMOVA : public pdf::MDPDF {
 public:
  // `discounts`: row discounts in use (the "Sconto" and "Netto" columns);
  // `quantityDecimals`: the decimals of the quantities.
  PRMOVA(registry::ReportEnv env, bool discounts, int quantityDecimals);

  // True when the file was written.
  bool STPDF(const std::string& file, const std::vector<MovementRow>& rows, const HistorySummary& summary);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  registry::ReportEnv env_;
  bool discounts_;
  int quantityDecimals_;
  std::string title_;
  std::string date_;
};

// "Stampa statistica": draws "PrMovA.pdf" in the program folder and prints
// it on the program's default printer. False when nothing was printed (the
// user has been told).
bool PrintHistory(const std::vector<MovementRow>& rows, const HistorySummary& summary,
                  const registry::ReportEnv& env, bool discounts, int quantityDecimals,
                  pdf::PrintQueue& queue = pdf::SystemPrintQueue());

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_PRMOVA_H_
