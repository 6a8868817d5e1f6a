// The printer list dialog "Selezione stampante": a widget over the
// STAMPANTE logic.
//
// StampanteDialog shows one row per entry of the logic's list, in list order;
// the focused row is the logic's current row, so Modifica and Elimina always
// act on the row the user sees selected. Every change is already in
// "lpr.ini" when its button returns; Abbandona only closes the dialog. The
// opener reads ALPR() and CDEFPRINTER() after exec().
#ifndef ZUBO_PDF_WINDOW_STAMPANTE_DIALOG_H_
#define ZUBO_PDF_WINDOW_STAMPANTE_DIALOG_H_

#include <QDialog>
#include <optional>
#include <string>

#include "pdf/printer_list.h"
#include "pdf/stampante.h"

class QPushButton;
class QTableWidget;

namespace pdf {

class StampanteDialog : public QDialog {
  Q_OBJECT

 public:
  // The list of "lpr.ini" in `programFolder` merged with the system's queues
  // `system`; `systemDefault` is the desktop's default queue, the default
  // printer when no entry is flagged.
  StampanteDialog(const std::string& programFolder, PrinterList system,
                  std::optional<std::string> systemDefault, QWidget* owner);

  const PrinterList& ALPR() const { return logic_.ALPR(); }
  const std::string& CDEFPRINTER() const { return logic_.CDEFPRINTER(); }

  QTableWidget* LVLPR() const { return list_; }
  QPushButton* Button(const char* name) const;

  void NUOVA();
  void MODIFICA();
  void ELIMINA();
  void ABBANDONA();

 private:
  void EDITFORM(const STAMPANTE::FormStart& start);
  void SETLIST();
  void LISTVIEWITEMCHANGED(int row);

  STAMPANTE logic_;
  QTableWidget* list_;
};

// Opens "Selezione stampante" modally over `owner` on the program folder's
// "lpr.ini" and the system's print queues.
void OpenStampante(QWidget* owner);

}  // namespace pdf

#endif  // ZUBO_PDF_WINDOW_STAMPANTE_DIALOG_H_
