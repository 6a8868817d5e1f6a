// STAMPALISTINI: the price-list print and export dialog ("Stampa Listini"):
// customer list 1-4 or the internal list, order and groups by supplier
// and/or category with their filters, only items in stock or on order,
// copies, and "Esporta" to write a dBASE file into a destination folder
// instead of printing. PREVIEW shows the report; the save button (F5)
// prints, or exports when "Esporta" is ticked.
#ifndef ZUBO_PRICING_WINDOW_STAMPALISTINI_H_
#define ZUBO_PRICING_WINDOW_STAMPALISTINI_H_

#include "pricing/stampalistini_logic.h"
#include "ui/detail_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QRadioButton;

namespace pricing {

class STAMPALISTINI : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit STAMPALISTINI(QWidget* owner);

  PriceListRequest Request() const;
  void STAMPA(bool preview);

  QComboBox* List() const { return list_; }
  QComboBox* Suppliers() const { return suppliers_; }
  QComboBox* Categories() const { return categories_; }
  QCheckBox* Export() const { return export_; }
  QLineEdit* Path() const { return path_; }
  QRadioButton* Internal() const { return internal_; }

 protected:
  bool Save() override;

 private:
  void Update();

  QRadioButton* customers_;
  QRadioButton* internal_;
  QComboBox* list_;
  QCheckBox* bySupplier_;
  QCheckBox* byCategory_;
  QComboBox* suppliers_;
  QComboBox* categories_;
  QCheckBox* onlyStock_;
  QLineEdit* copies_;
  QCheckBox* export_;
  QLineEdit* path_;
  bool rightsA_;
};

// The menu command _STAMPALISTINI.
void OpenStampaListini(QMdiArea* area);

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_STAMPALISTINI_H_
