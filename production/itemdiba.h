// ITEMDIBA: the bill-of-materials window of one product or complex item:
// a button bar and two tabs, "Esploso" (the tree, TABCOMP_ESPLOSO) and
// "Riepilogo" (the flat component list with its totals, TABCOMP_LISTA).
// It routes the commands to the tree, refreshes the flat list's costs and
// stock when it opens, and hands a fresh stock and cost check back to the
// item card when it closes. It closes only through ABBANDONA.
#ifndef ZUBO_PRODUCTION_ITEMDIBA_H_
#define ZUBO_PRODUCTION_ITEMDIBA_H_

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "items/core/bom_hook.h"
#include "plant/dist_v.h"
#include "production/esplosotv.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace production {

// The "Riepilogo" page: the flat list of the product with its totals at
// last and at average cost.
class TABCOMP_LISTA : public QWidget {
  Q_OBJECT

 public:
  TABCOMP_LISTA(std::string code, QWidget* parent = nullptr);
  void FILTRA();
  double TotalLast() const { return totLast_; }     // NTOT_U
  double TotalAverage() const { return totAvg_; }   // NTOT_M
  QTableWidget* Grid() const { return grid_; }

 private:
  std::string code_;
  QTableWidget* grid_;
  QLabel* totals_;
  double totLast_ = 0;
  double totAvg_ = 0;
};

class ITEMDIBA : public QWidget {
  Q_OBJECT

 public:
  using Closed = std::function<void(const items::BomFigures&)>;
  ITEMDIBA(std::string code, std::string descr, Closed closed, QWidget* owner = nullptr);

  ESPLOSOTV* TreePage() const { return tree_; }
  TABCOMP_LISTA* ListPage() const { return list_; }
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
};

// Opens the window for the stored item `code` over `owner`, modeless.
ITEMDIBA* OpenItemDiba(QWidget* owner, const std::string& code, const std::string& descr, ITEMDIBA::Closed closed);

}  // namespace production

#endif  // ZUBO_PRODUCTION_ITEMDIBA_H_
