// COMMITE: the picker that adds rows of a job order's document: its
// composition rows (free rows whose description begins with the row number),
// its products, materials and processing steps (item rows by code), or any
// item through the item list. The rows go through the document form.
#ifndef ZUBO_PRODUCTION_COMMITE_H_
#define ZUBO_PRODUCTION_COMMITE_H_

#include <QDialog>
#include <string>
#include <vector>

#include "documents/form/form_host.h"
#include "items/core/picker.h"
#include "production/core/commite_logic.h"

class QTabBar;
class QTreeWidget;

namespace production {

class COMMITE : public QDialog, public items::ItemReceiver {
  Q_OBJECT

 public:
  COMMITE(QWidget* owner, documents::form::FormHost& form, items::ItemReceiver& receiver, std::string nprot,
          const std::string& causale);

  QTabBar* Tabs() const { return tabs_; }
  QTreeWidget* List() const { return list_; }

  void NEWLISTV(int digit);
  void SELEZIONA();
  void NUOVO();
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;

 private:
  documents::form::FormHost& form_;
  items::ItemReceiver& receiver_;
  std::string nprot_;
  std::vector<CommiteEntry> entries_;
  std::vector<int> digits_;
  QTabBar* tabs_;
  QTreeWidget* list_;
};

// Opens the picker over `owner`, modal.
void OpenCommite(QWidget* owner, documents::form::FormHost& form, items::ItemReceiver& receiver,
                 const std::string& nprot, const std::string& causale);

}  // namespace production

#endif  // ZUBO_PRODUCTION_COMMITE_H_
