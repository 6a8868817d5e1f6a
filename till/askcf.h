// ASKCF: the buyer dialog ("Spesometro") that closing a sale of 3600 or
// more shows when the buyer's tax code is not known. It takes the buyer's
// name and tax code in capitals, checks the code and hands both back; a
// wrong code is kept only when the operator confirms it.
#ifndef ZUBO_TILL_ASKCF_H_
#define ZUBO_TILL_ASKCF_H_

#include <QDialog>
#include <optional>

#include "till/banco_logic.h"

class QLineEdit;

namespace till {

class ASKCF : public QDialog {
  Q_OBJECT

 public:
  ASKCF(const Buyer& preset, QWidget* parent = nullptr);

  QLineEdit* CNOME() const { return name_; }
  QLineEdit* CCF() const { return cf_; }
  bool Accepted() const { return accepted_; }
  const Buyer& Result() const { return buyer_; }

  void SALVA();
  void ABBANDONA();
  // Esc abandons.
  void reject() override;

 private:
  QLineEdit* name_;
  QLineEdit* cf_;
  bool accepted_ = false;
  Buyer buyer_;
};

// Shows the dialog modally; the buyer when saved, nullopt when abandoned.
std::optional<Buyer> AskBuyer(QWidget* owner, const Buyer& preset);

}  // namespace till

#endif  // ZUBO_TILL_ASKCF_H_
