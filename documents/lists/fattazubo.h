// FATTAZUBO: the choice of a list's reprint, summary or statistics: what
// to produce, the subject, the period or the document numbers, the printer
// and copies. It writes nothing: RIFATT reads the choice.
#ifndef ZUBO_DOCUMENTS_LISTS_FATTAZUBO_H_
#define ZUBO_DOCUMENTS_LISTS_FATTAZUBO_H_

#include <optional>
#include <string>
#include <vector>

#include "documents/lists/action_dialog.h"
#include "documents/lists/rifatt_logic.h"

namespace documents::lists {

inline constexpr char kAllSubjects[] = "  ---   TUTTI   ---";

class FATTAZUBO : public ActionDialog {
  Q_OBJECT

 public:
  // `subjects` without the "all" entry; `reprint` and `summary` say which
  // outputs the program has.
  FATTAZUBO(QWidget* owner, const std::string& side, const std::string& kind, const std::vector<std::string>& subjects,
            const std::string& printer, bool reprint, bool summary);

  const std::optional<RifattChoice>& Choice() const { return choice_; }
  QComboBox* Subjects() const { return subjects_; }
  QLineEdit* From() const { return from_; }
  QLineEdit* To() const { return to_; }
  QLineEdit* FromDoc() const { return fromDoc_; }
  QLineEdit* ToDoc() const { return toDoc_; }

 protected:
  void Clicked(const std::string& radio) override;
  bool Confirm(bool preview) override;

 private:
  void Selection(const std::string& clicked);

  std::string side_;
  std::string kind_;
  std::optional<RifattChoice> choice_;
  QComboBox* subjects_;
  QLineEdit* from_;
  QLineEdit* to_;
  QLineEdit* fromDoc_;
  QLineEdit* toDoc_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_FATTAZUBO_H_
