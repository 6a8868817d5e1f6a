// LPRFORM: the detail form "Dettaglio stampante" of the printer list dialog.
//
// It edits one entry: a new printer ("S"), a registered one ("M"), or a
// system queue ("O", only "Stampante predefinita" can change). Salva hands
// what was typed to the STAMPANTE logic; a refused entry (a field empty, of
// the wrong form, or holding ";" or a line break) keeps the form open with
// the text as typed and the focus on the field the message names. Annulla
// closes it without changing anything. Enter in a field and F5 are Salva,
// F4 and Esc Annulla. An empty edit keeps the focus when the user tabs or
// clicks away from it.
#ifndef ZUBO_PDF_WINDOW_LPRFORM_H_
#define ZUBO_PDF_WINDOW_LPRFORM_H_

#include <QDialog>

#include "pdf/stampante.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pdf {

class LPRFORM : public QDialog {
  Q_OBJECT

 public:
  LPRFORM(STAMPANTE& logic, STAMPANTE::FormStart start, QWidget* owner);

  // True once the form was closed by a successful Salva.
  bool LOK() const { return lok_; }

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* AddressEdit() const { return address_; }
  QLineEdit* PortEdit() const { return port_; }
  QCheckBox* DefaultBox() const { return default_; }
  QPushButton* Button(const char* name) const;

  void SALVA();
  void ANNULLA();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  STAMPANTE& logic_;
  const STAMPANTE::FormStart start_;
  bool lok_ = false;
  QLineEdit* name_;
  QLineEdit* address_;
  QLineEdit* port_;
  QCheckBox* default_;
};

}  // namespace pdf

#endif  // ZUBO_PDF_WINDOW_LPRFORM_H_
