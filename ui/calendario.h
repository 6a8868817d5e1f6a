// CALENDARIO: the date picker. A modal dialog with a month calendar (Italian
// day and month names, weeks from Monday) and two buttons: "Nuova data"
// takes the day selected in the calendar, "Chiudi" closes without a date.
// The caller shows it and then reads DGODATA(): the chosen day, or the empty
// date when the user closed it any other way. Enter in the calendar (or a
// double click on a day) chooses as "Nuova data" does; Esc closes as
// "Chiudi" does.
#ifndef ZUBO_UI_CALENDARIO_H_
#define ZUBO_UI_CALENDARIO_H_

#include <QDialog>

#include "platform/rt/date.h"

class QCalendarWidget;
class QPushButton;

namespace ui {

class CALENDARIO : public QDialog {
 public:
  // The calendar opens on `start`, on today when `start` is empty.
  CALENDARIO(QWidget* owner, rt::Date start);

  rt::Date DGODATA() const { return chosen_; }

  void NUOVADATA();  // takes the selected day and closes
  void ANNULLA();    // closes, DGODATA stays empty

  QCalendarWidget* DATA() const { return calendar_; }
  QPushButton* NuovaDataButton() const { return nuovaData_; }
  QPushButton* AnnullaButton() const { return annulla_; }

 private:
  void POSTINIT(rt::Date start);

  QCalendarWidget* calendar_;
  QPushButton* nuovaData_;
  QPushButton* annulla_;
  rt::Date chosen_;
};

}  // namespace ui

#endif  // ZUBO_UI_CALENDARIO_H_
