// The operator form's logic: checking what the administrator typed and
// storing it in OPER. A new operator needs a name, a rights letter ("M",
// "A" or "V") and a password typed twice; a change may leave the password
// empty to keep the old one. The administrator's own row keeps its name and
// its "Z"; only its password can change.
#pragma once

#include <optional>
#include <string>

#include "data/refusal.h"
#include "shell/oper.h"

namespace shell {

struct OperatorForm {
  std::string name;
  std::string code;          // till code, two characters
  std::string rights;        // "M", "A" or "V"
  std::string password;
  std::string confirmation;
  // A stored operator as the form loaded it: a change then writes only
  // what the form changed, and a field another administrator changed
  // meanwhile is a clash.
  std::optional<OperatorRow> loaded = std::nullopt;
};

// The modes of EDITFORM.
enum class FormMode { kNew = 0, kModify = 2 };

// The checks of the form, each refusal naming the form's control:
// "OPERATORE" (name), "DIRITTI" (rights), "PSW" (password), "PSW2" (its
// confirmation). nullopt when the form may be stored.
std::optional<data::Refusal> CheckOperatorForm(const std::string& dataFolder, FormMode mode, const OperatorForm& form);

// Stores a checked form; an error box and false when the table cannot be
// written. After a clash (told) the form holds what the stored row holds
// where it clashed or was not changed here, and counts the stored row as
// loaded, so that a next save goes through.
bool StoreOperatorForm(const std::string& dataFolder, OperatorForm& form);

// Checks the form and stores it; an error box and false when a check fails
// or the table cannot be written.
bool SaveOperatorForm(const std::string& dataFolder, FormMode mode, const OperatorForm& form);

// The operator's form as stored (password fields empty), `loaded` set.
OperatorForm LoadOperatorForm(const std::string& dataFolder, const std::string& name);

}  // namespace shell
