// STAMPEITEMS: "Stampa articoli", the dialog of the item list's "Stampa":
// the item list ("Elenco"), text labels ("Etichette") or barcode labels
// ("Codici a barre"), of a code range or of a goods category, with the
// labels per item, the printer and the first free label of the sheet.
#ifndef ZUBO_ITEMHISTORY_STAMPEITEMS_H_
#define ZUBO_ITEMHISTORY_STAMPEITEMS_H_

#include <QDialog>
#include <string>
#include <vector>

#include "itemhistory/item_prints.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace items {
class ITEM;
}

namespace itemhistory {

class STAMPEITEMS : public QDialog {
  Q_OBJECT

 public:
  // `code` the list's current item code, `printer` the one preselected.
  STAMPEITEMS(QWidget* owner, const std::string& code, const std::string& printer,
              const std::vector<std::string>& categories, const std::vector<std::string>& printers, int codeLength);

  bool Confirmed() const { return result() == QDialog::Accepted; }
  const ItemPrintChoice& Choice() const { return choice_; }

  void SELEZIONA();
  void CONFERMA();

  QPushButton* Button(const char* name) const;
  QRadioButton* Radio(const char* name) const;
  QLineEdit* Edit(const char* name) const;
  QComboBox* Box(const char* name) const;

 private:
  // The controls that follow the print kind and the selection mode, and
  // "Stampa" enabled by what the chosen mode needs.
  void Follow();

  ItemPrintChoice choice_;
};

// The item list's "Stampa": the dialog over the list, then the print of the
// chosen items from the list's own table, left as it was found.
void OpenItemPrints(items::ITEM& list);

}  // namespace itemhistory

#endif  // ZUBO_ITEMHISTORY_STAMPEITEMS_H_
