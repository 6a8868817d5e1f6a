// ANAMOVI: the activity window of one subject ("Riepilogo cliente ..." or
// "Riepilogo fornitore ..."): its documents and the items they moved in a
// business year, the year's totals, and a monthly line chart (MYGRAPH) of
// the invoiced amounts or of the quantities of one chosen item. The year
// steps among the existing year folders. It only reads (anamovi_logic.h).
#ifndef ZUBO_REGISTRY_WINDOW_ANAMOVI_H_
#define ZUBO_REGISTRY_WINDOW_ANAMOVI_H_

#include <string>
#include <vector>

#include "registry/anamovi_logic.h"
#include "ui/detail_dialog.h"
#include "ui/mygraph.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace registry {

class ANAMOVI : public ui::DetailDialog, public ui::ChartOwner {
  Q_OBJECT

 public:
  // `nome` as stored, `side` "V", "A" or ""; `years` the year folders found
  // at start-up; the window opens on `workingYear`.
  ANAMOVI(QWidget* owner, const std::string& nome, const std::string& side, const std::string& dataFolder,
          const std::vector<std::string>& years, const std::string& workingYear, rt::Date today,
          bool decimalQuantities);

  const ui::ChartSettings& ASETG() const override { return settings_; }
  const ui::ChartRows& ADATI() const override { return rows_; }

  void ANNOMENO() { NEWLIST(-1); }
  void ANNOPIU() { NEWLIST(+1); }

  QRadioButton* RBFATT() const { return invoiced_; }
  QRadioButton* RBQTA() const { return quantity_; }
  QLineEdit* OKANNO() const { return year_; }
  QTableWidget* DLART() const { return items_; }
  QTableWidget* DLMOVI() const { return documents_; }
  QLineEdit* CFATT() const { return net_; }
  QLineEdit* CSPE() const { return expenses_; }
  QLineEdit* CTOT() const { return total_; }
  ui::MYGRAPH* Chart() const { return chart_; }

 protected:
  bool Save() override { return false; }

 private:
  void MATRICI(const std::string& year, bool rebuild);
  void SETLIST();
  void NEWLIST(int step);
  void SetTotals();
  void ModeChanged(bool quantityMode);
  void ItemFocused(int row);

  ActivityYear activity_;
  std::vector<std::string> years_;
  bool decimalQuantities_;
  ui::ChartSettings settings_;
  ui::ChartRows rows_;
  QRadioButton* invoiced_;
  QRadioButton* quantity_;
  QLineEdit* year_;
  QTableWidget* items_;
  QTableWidget* documents_;
  QLineEdit* net_;
  QLineEdit* expenses_;
  QLineEdit* total_;
  ui::MYGRAPH* chart_;
  bool filling_ = false;
};

// The activity command of the registry detail form: the window for the
// subject stored as `nome`, on the working year of the run, modal over
// `owner`; `caption` replaces the window's own when given.
void OpenAnamovi(QWidget* owner, const std::string& nome, const std::string& side, const std::string& caption = {});

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_ANAMOVI_H_
