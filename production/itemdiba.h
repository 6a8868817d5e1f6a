// ITEMDIBA: the bill-of-materials window of one product or complex item:
// a button bar and three tabs, "Esploso" (the tree, TABCOMP_ESPLOSO),
// "Riepilogo" (the flat component list with its totals, TABCOMP_LISTA) and
// "Lavorazioni" (the steps with their totals, TABCOMP_LAVORAZIONE).
// It routes the commands to the tree, refreshes the flat list's costs and
// stock when it opens (a step's cost from its nodes' standard hours), and
// hands a fresh stock and cost check back to the item card when it closes.
// It closes only through ABBANDONA.
#ifndef ZUBO_PRODUCTION_ITEMDIBA_H_
#define ZUBO_PRODUCTION_ITEMDIBA_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "items/core/bom_hook.h"
#include "plant/dist_v.h"
#include "production/esplosotv.h"
#include "production/itemdiba_steps.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace production {

// The "Riepilogo" page: the flat list of the product with its totals at
// last and at average cost (a row without an average cost counts at its
// last cost). A row's quantity and last cost are corrected in place, each
// under the row's lock; a corrected last cost recomputes the totals at
// once, a corrected quantity at the next RICALCOLA. A step's last cost is
// what its nodes cost at their own standard hours: it is not typed here.
class TABCOMP_LISTA : public QWidget {
  Q_OBJECT

 public:
  enum Column { kCode, kDescr, kUnit, kQuantity, kLastCost, kAverageCost, kStock };

  TABCOMP_LISTA(std::string code, QWidget* parent = nullptr);
  // Reads the rows again and recomputes the totals.
  void FILTRA();
  void RICALCOLA();
  double TotalLast() const { return totLast_; }     // NTOT_U
  // "" when every component has a cost; else the totals are partial and
  // this names the components without one.
  QString Partial() const;
  double TotalAverage() const { return totAvg_; }   // NTOT_M
  QTableWidget* Grid() const { return grid_; }
  // Stores `text` as the quantity or the last cost of the grid's `row`.
  // False, with the user told and the cell showing the stored value again,
  // for a bad number or a row held or removed elsewhere: nothing written.
  bool EDIT(int row, int column, const QString& text);

 private:
  void ShowRow(int row, const data::DataTable& flat);

  std::string code_;
  QTableWidget* grid_;
  QLineEdit* totLastEdit_;  // SL_TOTU
  QLineEdit* totAvgEdit_;   // SL_TOTM
  QLabel* partial_;         // FT_PARZIALE
  double totLast_ = 0;
  double totAvg_ = 0;
  bool filling_ = false;
};

class ITEMDIBA : public QWidget {
  Q_OBJECT

 public:
  using Closed = std::function<void(const items::BomFigures&)>;
  ITEMDIBA(std::string code, std::string descr, Closed closed, QWidget* owner = nullptr);

  ESPLOSOTV* TreePage() const { return tree_; }
  TABCOMP_LISTA* ListPage() const { return list_; }
  TABCOMP_LAVORAZIONE* StepsPage() const { return steps_; }
  QTabWidget* Tabs() const { return tabs_; }
  QPushButton* Button(const char* name) const;

  void EXPANDALL();
  void DETTAGLIO() { tree_->DETTAGLIO(); }
  void AGGIUNGIROOT() { tree_->NUOVO(true); }
  void AGGIUNGI() { tree_->NUOVO(false); }
  void RIMUOVI() { tree_->RIMUOVI(); }
  void ABBANDONA();
  // On "Esploso": the tree's print dialog and reports; on "Riepilogo":
  // the component list report, opened for viewing.
  void STAMPA();
  void SETBUTTON(bool on);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RefreshFlatList();
  void TabSelected(int index);

  std::string code_;
  std::string descr_;
  Closed closed_;
  plant::DIST_V nodes_;
  bool expand_ = true;  // LEXPAND
  bool closing_ = false;
  QTabWidget* tabs_;
  ESPLOSOTV* tree_;
  TABCOMP_LISTA* list_;
  TABCOMP_LAVORAZIONE* steps_;
  std::map<int, QPushButton*> keys_;  // function key -> its button
};

// Opens the window for the stored item `code` over `owner`, modeless.
ITEMDIBA* OpenItemDiba(QWidget* owner, const std::string& code, const std::string& descr, ITEMDIBA::Closed closed);

}  // namespace production

#endif  // ZUBO_PRODUCTION_ITEMDIBA_H_
