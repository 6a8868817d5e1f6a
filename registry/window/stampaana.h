// STAMPAANA: the print options of the registry window: which report
// (registry list, phone list, economic conditions), which subjects (all or
// one kind), the order (economic conditions only), the printer, and whether
// to print ("Stampa") or only to view ("Visualizza"). The choice is read
// after the dialog has closed; closing it any other way confirms nothing.
//
// ANAGRAFICA_STAMPA is the registry window's print command: the dialog, then
// the chosen report over the window's own table (registry_print.h), which is
// left on its order, range and record.
#ifndef ZUBO_REGISTRY_WINDOW_STAMPAANA_H_
#define ZUBO_REGISTRY_WINDOW_STAMPAANA_H_

#include <string>
#include <vector>

#include "registry/anagrafi.h"
#include "registry/registry_print.h"
#include "ui/detail_dialog.h"

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace registry {

class STAMPAANA : public ui::DetailDialog {
  Q_OBJECT

 public:
  // `printers`: the names of the program's printer list; `printer` the one
  // shown first (the default printer).
  STAMPAANA(QWidget* owner, const std::vector<std::string>& printers, const std::string& printer);

  const PrintChoice& Choice() const { return choice_; }

  void PREVIEW();
  QRadioButton* Radio(const char* name) const;
  QComboBox* CBCATANA() const { return categories_; }
  QComboBox* CBPRINTERS() const { return printers_; }
  QGroupBox* GB4() const { return order_; }

 protected:
  // STAMPA and PREVIEW: the choice is confirmed and the dialog closes.
  bool Save() override;

 private:
  void BUTTONCLICK(const QString& name);
  void FillCategories(const std::vector<std::string>& kinds);

  PrintChoice choice_;
  QComboBox* categories_;
  QComboBox* printers_;
  QGroupBox* order_;
};

// The print command of the registry window over its table.
void ANAGRAFICA_STAMPA(QWidget* owner, ANAGRAFI& table);

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_STAMPAANA_H_
