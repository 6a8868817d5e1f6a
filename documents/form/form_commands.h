// Commands of the document form that other modules provide (the document
// actions, print and export, the e-invoice and lot-code buttons): each is
// installed once under its button's name and run by the window on a click.
// A button whose command is not installed stays disabled, "non ancora
// disponibile".
#ifndef ZUBO_DOCUMENTS_FORM_FORM_COMMANDS_H_
#define ZUBO_DOCUMENTS_FORM_FORM_COMMANDS_H_

#include <functional>
#include <string_view>

namespace documents::form {

class MOVIFORM;

using FormCommand = std::function<void(MOVIFORM& form)>;

// Installs (or, with an empty command, removes) the command of a button:
// "GESTIONE", "FATX", "TCODE", "CODFAT", "READBC", "IMPORTAORD" ...
void SetFormCommand(std::string_view button, FormCommand command);
const FormCommand* FindFormCommand(std::string_view button);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_FORM_COMMANDS_H_
