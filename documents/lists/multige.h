// MULTIGE: "Chiusura multipla movimenti", the choice of what the automatic
// closing of other movements closes: one subject, a period of protocol
// dates and the causale of the closing document. All the subject's open
// movements in the period must carry one causale; the closing causali
// offered are those it can be closed into. It writes nothing.
//
// Contract:
// - The causali are worked out again whenever the subject or a date is
//   left, and before a confirmation, so a confirmation never takes the
//   causali of a previous subject.
// - Mixed causali, or none offered: the list is empty and the dialog
//   cannot be confirmed.
#ifndef ZUBO_DOCUMENTS_LISTS_MULTIGE_H_
#define ZUBO_DOCUMENTS_LISTS_MULTIGE_H_

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "documents/autodoc/autodoc.h"
#include "platform/rt/date.h"
#include "tables/core/picklists.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace documents::lists {

// The closing causali of `subject`'s open other movements protocolled from
// `from` to `to`; nullopt when they carry different causali.
std::optional<std::vector<tables::PickPair>> ClosingCausali(const std::string& subject, const rt::Date& from,
                                                            const rt::Date& to);

class MULTIGE : public QDialog {
  Q_OBJECT

 public:
  MULTIGE(QWidget* owner, const std::vector<std::string>& subjects);

  bool LDIALOGOK() const { return choice_.has_value(); }
  const std::optional<MovementsChoice>& Choice() const { return choice_; }

  QComboBox* CBNOME_SEL() const { return subject_; }
  QLineEdit* CFROMDATA() const { return from_; }
  QLineEdit* CTODATA() const { return to_; }
  QComboBox* CBCAUSALE() const { return causale_; }
  QPushButton* Confirm() const { return confirm_; }

  void SETCAU();
  void CONFERMA();
  void ANNULLA();
  void reject() override { ANNULLA(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool hasSubjects_;
  std::vector<tables::PickPair> rows_;
  std::optional<MovementsChoice> choice_;
  QComboBox* subject_;
  QLineEdit* from_;
  QLineEdit* to_;
  QComboBox* causale_;
  QPushButton* confirm_;
};

// Shows the dialog; the choice when confirmed (AUTODOC's AskMovements).
std::optional<MovementsChoice> AskMultige(QWidget* owner, const std::vector<std::string>& subjects);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_MULTIGE_H_
