// STAMPAGE: the dialog "Stampa agenda e scadenze" that chooses what the
// agenda prints or exports: one day or a period, a category, settled due
// dates instead of open ones, and whether to export into a folder; and the
// agenda's command that opens it and runs the print or the export.
#ifndef ZUBO_DUEDATES_REPORTS_STAMPAGE_H_
#define ZUBO_DUEDATES_REPORTS_STAMPAGE_H_

#include <QDialog>
#include <string>
#include <vector>

#include "duedates/reports/agenda_print.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace duedates::reports {

class STAMPAGE : public QDialog {
  Q_OBJECT

 public:
  // `defaultDay` may be empty (no due date selected): the day picker then
  // shows the working date.
  STAMPAGE(QWidget* owner, const std::vector<std::string>& categories, const rt::Date& defaultDay, bool exportMode,
           const rt::Date& workingDate, const std::string& exportFolder);

  bool OKSTAMPA() const { return ok_; }
  const PrintChoice& Choice() const { return choice_; }

  template <typename T>
  T* Control(const char* name) const {
    return findChild<T*>(name);
  }

  // The print button: reads the choice; an export checks its folder first.
  void STAMPA();

 private:
  void Coupling(QCheckBox* clicked);

  QCheckBox* day_ = nullptr;
  QCheckBox* period_ = nullptr;
  QCheckBox* settled_ = nullptr;
  QCheckBox* export_ = nullptr;
  QDateEdit* cdata_ = nullptr;
  QDateEdit* cdal_ = nullptr;
  QDateEdit* cal_ = nullptr;
  QComboBox* cbcat_ = nullptr;
  QLineEdit* cpath_ = nullptr;
  QPushButton* stampa_ = nullptr;
  PrintChoice choice_;
  bool ok_ = false;
};

// The agenda's "Stam&pa" (exportMode false) and "Esporta &dati" (true): the
// agenda's table moves to the selected due date (record 0: none), the dialog
// opens, and a confirmed choice is printed or exported.
void STAMPA(QWidget* owner, db::DbServer& todo, uint32_t selected, bool exportMode);

rt::Date FromQDate(const QDate& d);
QDate ToQDate(const rt::Date& d);

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_STAMPAGE_H_
