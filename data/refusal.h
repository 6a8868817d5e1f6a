// Refusal: why what a user typed cannot be stored, naming the control of the
// field at fault, so that the window shows the message and puts the focus
// there (ui::DetailDialog::Refuse). The checks of the headless logic return
// std::optional<Refusal>: nullopt when the value may be stored.
//
// The messages name the field by the caption the user sees beside it.
#ifndef ZUBO_DATA_REFUSAL_H_
#define ZUBO_DATA_REFUSAL_H_

#include <optional>
#include <string>
#include <string_view>

namespace data {

struct Refusal {
  std::string field;    // the object name of the control ("CCOD_MT")
  std::string message;  // shown as it stands
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// "Il campo "Codice" non può essere vuoto !"
std::string EmptyFieldMessage(std::string_view label);
// "Il campo "ABI" accetta solo cifre !"
std::string DigitsOnlyMessage(std::string_view label);

// A text that is empty or only blanks is refused.
std::optional<Refusal> RequireText(std::string_view field, std::string_view label, std::string_view value);
// A text that holds anything but digits (blanks around it aside) is refused;
// an empty one too unless `emptyOk`.
std::optional<Refusal> RequireDigits(std::string_view field, std::string_view label, std::string_view value,
                                     bool emptyOk);

}  // namespace data

#endif  // ZUBO_DATA_REFUSAL_H_
