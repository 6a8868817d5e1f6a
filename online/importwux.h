// IMPORWUX: the "Importazione Dati" dialog: takes WUX exchange files into
// the working year, from the exchange server ("Scambio dati WUX") or from a
// file chosen on disk ("Documenti WUX", the default). The reading is
// exchange::ImportWuxFile; the dialog only chooses and reports.
#ifndef ZUBO_ONLINE_IMPORWUX_H_
#define ZUBO_ONLINE_IMPORWUX_H_

#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QPushButton;

namespace online {

class IMPORWUX : public QDialog {
  Q_OBJECT

 public:
  explicit IMPORWUX(QWidget* parent = nullptr);

  QComboBox* CBIMPO() const { return source_; }
  QComboBox* CCBDEST() const { return destination_; }

  // The import button's action; the message shown is also returned.
  std::string IMPORTA();

 private:
  void LISTBOXSELECT();

  QComboBox* source_;
  QComboBox* destination_;
  QPushButton* importa_;
  QPushButton* abbandona_;
};

// Opens the dialog modally over `owner`.
void OpenImporwux(QWidget* owner);

// What opens the inventory check window over the dialog's owner after a file
// of counts was read; the program installs it (the warehouse is not a
// dependency of this module). Without it such a file only reports.
void SetInventoryCheckOpener(std::function<void(QWidget* owner)> open);

}  // namespace online

#endif  // ZUBO_ONLINE_IMPORWUX_H_
