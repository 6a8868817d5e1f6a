// The yearly computation of the activity window (ANAMOVI) without its
// widgets: for one subject and one business year, its documents of the
// side (sales "V", purchases "A", both when empty), the items they moved,
// three yearly totals and the monthly values of the chart: the signed net
// amounts, or the signed quantities of one chosen item.
//
// Contract:
// - Only reads: the year's MOVIDOC and GIORMAG are opened shared and
//   read-only in that year's folder, given by path, and closed before
//   MATRICI returns. The process-wide year folder is never switched, so no
//   failure can leave later table opens in another year.
// - Closed orders and transport documents (state "V") are left out; orders
//   are listed but add nothing to totals, items or chart; a credit note is
//   listed with positive amounts, subtracted from the totals and the chart,
//   and its quantities added to the item rows.
// - The chart has 12 months, or January to today's month in the current
//   calendar year; a document dated after that is listed but not charted.
#ifndef ZUBO_REGISTRY_ANAMOVI_LOGIC_H_
#define ZUBO_REGISTRY_ANAMOVI_LOGIC_H_

#include <string>
#include <vector>

#include "platform/rt/date.h"

namespace registry {

struct ActivityDocument {
  rt::Date dataprot;
  std::string description;  // "Fattura n° 12 del 05/03/24"
  double net = 0;           // IMPORTO - SPESE
  double expenses = 0;      // SPESE
  double discount = 0;      // SCONTO (a percentage)
  double total = 0;         // (IMPORTO + IVA) x (100 - SCONTO) / 100
};

struct ActivityItem {
  std::string code;  // CODICE as stored; "-" right-aligned in 12 for lines without a code
  std::string description;
  double quantity = 0;
};

class ActivityYear {
 public:
  // `nome` as stored in the registry; `side` "V", "A" or "".
  ActivityYear(std::string nome, std::string side, std::string dataFolder, rt::Date today);

  // The yearly computation for `year` (four digits). `rebuild` recomputes
  // the lists and totals; `quantityMode` charts the selected item (the
  // first item row when none is selected) instead of the amounts.
  void MATRICI(const std::string& year, bool rebuild, bool quantityMode);

  const std::string& Side() const { return side_; }
  // "Vendite mensili" or "Acquisti mensili".
  std::string ChartTitle() const;
  const std::vector<ActivityDocument>& Documents() const { return documents_; }
  const std::vector<ActivityItem>& Items() const { return items_; }
  double NetTotal() const { return netTotal_; }
  double ExpensesTotal() const { return expensesTotal_; }
  double GrandTotal() const { return grandTotal_; }
  // ADATI: one value per month row.
  const std::vector<double>& Months() const { return months_; }

  const std::string& SelectedItem() const { return selected_; }
  void SelectItem(std::string code) { selected_ = std::move(code); }

 private:
  std::string nome_;
  std::string side_;
  std::string dataFolder_;
  rt::Date today_;
  std::vector<ActivityDocument> documents_;
  std::vector<ActivityItem> items_;
  double netTotal_ = 0, expensesTotal_ = 0, grandTotal_ = 0;
  std::vector<double> months_;
  std::string selected_;
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_ANAMOVI_LOGIC_H_
