// ITEMNEW: "Nuovo Articolo", asked when a line is entered with a code no
// item holds: what the new code is to become, a service ("P"), a stock
// item ("I") or a complex item ("C"). The dialog writes nothing: the caller
// opens the item card in new-item mode for the chosen kind.
//
// Contract:
// - A sale with stock not allowed below zero may create only a service.
// - A purchase never creates a complex item: the row save refuses complex
//   items on purchases, so the item just created could not be entered.
// - The non-stock choice needs an imported e-invoice line; for a plain code
//   it is not offered.
#ifndef ZUBO_DOCUMENTS_LISTS_ITEMNEW_H_
#define ZUBO_DOCUMENTS_LISTS_ITEMNEW_H_

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QRadioButton;

namespace documents::lists {

// The kinds offered and the one pressed first.
struct NewItemKinds {
  std::string pressed;  // "P", "I" or "C"
  bool service = true;
  bool item = true;
  bool complex = true;
  friend bool operator==(const NewItemKinds&, const NewItemKinds&) = default;
};
NewItemKinds KindsFor(const std::string& side, const std::string& kind, bool stockBelowZero);

class ITEMNEW : public QDialog {
  Q_OBJECT

 public:
  ITEMNEW(QWidget* owner, const std::string& side, const std::string& kind, const std::string& code, double quantity);

  // The kind chosen by INSITEM; nullopt when abandoned.
  const std::optional<std::string>& Chosen() const { return chosen_; }
  QRadioButton* Radio(const std::string& kind) const;
  QLabel* CodeText() const { return code_; }
  QLabel* QuantityText() const { return quantity_; }

  void INSITEM();
  void ABBANDONA();
  void reject() override { ABBANDONA(); }

 private:
  std::optional<std::string> chosen_;
  QRadioButton* service_;
  QRadioButton* item_;
  QRadioButton* complex_;
  QLabel* code_;
  QLabel* quantity_;
};

// Shows the dialog; the kind chosen, nullopt when abandoned.
std::optional<std::string> AskNewItemKind(QWidget* owner, const std::string& side, const std::string& kind,
                                          const std::string& code, double quantity);

// The caption of the item card for a new item of `kind`.
std::string NewItemCaption(const std::string& kind);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_ITEMNEW_H_
