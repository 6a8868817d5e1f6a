// ITEMMOVI: the history window of one item ("Riepilogo (code) description"):
// its movements of a business year, the year's purchase and sale totals,
// the last purchase and sale, the chart "Vendite mensili" (MYGRAPH) and the
// preferred supplier, the only value it stores. The year steps among the
// existing year folders without moving the program's year (itemmovi_logic.h).
#ifndef ZUBO_ITEMHISTORY_ITEMMOVI_H_
#define ZUBO_ITEMHISTORY_ITEMMOVI_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "itemhistory/itemmovi_logic.h"
#include "ui/detail_dialog.h"
#include "ui/mygraph.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace items {
class ITEMS;
}

namespace itemhistory {

// What the print of the history receives: the texts the window shows.
struct HistorySummary {
  std::string code, description, date, supplier;
  std::string lastPurchaseDate, lastPurchaseDoc, lastCost;
  std::string lastSaleDate, lastSaleDoc, lastPrice;
  std::string qtaAcq, totAcq, costoMed, qtaVend, totVend, vendMed;
};

struct ItemHistoryEnv {
  std::string dataFolder;
  std::vector<std::string> years;  // the year folders found
  std::string workingYear;
  rt::Date today;
  std::string rights;          // the operator's rights letter
  int quantityDecimals = 0;    // 2 or 0
  int priceDecimals = 5;       // 2 or 5
  bool discounts = false;      // [MagG] Sconti
  std::vector<std::string> suppliers;
  // "Stampa statistica": the rows the operator sees and the summary.
  std::function<void(const std::vector<MovementRow>&, const HistorySummary&)> print;

  static ItemHistoryEnv FromRun();
};

class ITEMMOVI : public ui::DetailDialog, public ui::ChartOwner {
  Q_OBJECT

 public:
  // `table` is the opener's item table object; the window positions it on
  // `recno` and never closes it.
  ITEMMOVI(QWidget* owner, items::ITEMS& table, uint32_t recno, std::string code, ItemHistoryEnv env);

  const ui::ChartSettings& ASETG() const override { return settings_; }
  const ui::ChartRows& ADATI() const override { return history_.Months(); }

  void ANNOMENO() { NEWLIST(-1); }
  void ANNOPIU() { NEWLIST(+1); }
  void STAMPA();

  QComboBox* CBFORN_PRE() const { return supplier_; }
  QLineEdit* OKANNO() const { return year_; }
  QLineEdit* Box(const char* name) const;
  QTableWidget* DLMOVI() const { return list_; }
  ui::MYGRAPH* Chart() const { return chart_; }
  const ItemHistoryYear& History() const { return history_; }
  HistorySummary Summary() const;

 protected:
  bool Save() override;

 private:
  void NEWLIST(int step);
  void SETLIST();
  void ShowTotals();

  items::ITEMS& table_;
  uint32_t recno_;
  std::string code_;
  std::string description_;
  ItemHistoryEnv env_;
  ItemHistoryYear history_;
  ui::ChartSettings settings_;
  QComboBox* supplier_;
  QLineEdit* year_;
  QTableWidget* list_;
  ui::MYGRAPH* chart_;
  std::vector<int> columns_;  // the row position each list column shows
};

// Opens the window modeless over `owner` with the run's values.
void OpenItemHistory(QWidget* owner, items::ITEMS& table, uint32_t recno, const std::string& code);

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_ITEMMOVI_H_
