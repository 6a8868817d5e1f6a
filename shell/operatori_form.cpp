#include "shell/operatori_form.h"

#include "base/msgbox.h"
#include "data/status_text.h"
#include "platform/rt/text.h"
#include "shell/okpsw.h"
#include "shell/oper.h"

namespace shell {

namespace operatori_form_detail {

bool Fail(std::string_view text) {
  ERROR(text);
  return false;
}

bool ValidRights(const std::string& r) { return r == "M" || r == "A" || r == "V"; }

}  // namespace operatori_form_detail

std::optional<data::Refusal> CheckOperatorForm(const std::string& dataFolder, FormMode mode,
                                               const OperatorForm& form) {
  const auto refuse = [](const char* field, std::string message) {
    return std::optional<data::Refusal>(data::Refusal{field, std::move(message)});
  };
  const std::string name = rt::AllTrim(form.name);
  if (name.empty()) return refuse("OPERATORE", "Indicare il nome dell'operatore !");
  if (rt::Len(name) > 15) return refuse("OPERATORE", "Il nome dell'operatore può avere al massimo 15 caratteri !");
  const bool administrator = Login::IsAdministrator(name);
  bool exists = false;
  {
    OPER table(dataFolder, true);
    if (!table.IsOpen()) {
      return refuse("OPERATORE", "Impossibile aprire l'archivio degli operatori.\r" + data::StatusText(table.Status()));
    }
    exists = table.SeekOperator(name);
  }
  if (mode == FormMode::kNew && (exists || administrator)) return refuse("OPERATORE", "Operatore già presente !");
  if (mode == FormMode::kModify && !exists) return refuse("OPERATORE", "Operatore inesistente !");
  if (!administrator && !operatori_form_detail::ValidRights(rt::AllTrim(form.rights))) {
    return refuse("DIRITTI", "Indicare i diritti dell'operatore (M, A o V) !");
  }
  if (mode == FormMode::kNew && form.password.empty()) return refuse("PSW", "Indicare la password dell'operatore !");
  if (form.password != form.confirmation) return refuse("PSW2", "Le due password non coincidono !");
  return std::nullopt;
}

bool StoreOperatorForm(const std::string& dataFolder, const OperatorForm& form) {
  const std::string name = rt::AllTrim(form.name);
  const std::string rights = Login::IsAdministrator(name) ? "Z" : rt::AllTrim(form.rights);
  std::string error;
  const std::optional<std::string_view> password =
      form.password.empty() ? std::nullopt : std::optional<std::string_view>(form.password);
  if (!SetOperator(dataFolder, name, rights, password, rt::Left(rt::AllTrim(form.code), 2), &error)) {
    return operatori_form_detail::Fail("Impossibile registrare l'operatore " + name + ".\r" + error);
  }
  return true;
}

bool SaveOperatorForm(const std::string& dataFolder, FormMode mode, const OperatorForm& form) {
  if (const auto refusal = CheckOperatorForm(dataFolder, mode, form)) {
    return operatori_form_detail::Fail(refusal->message);
  }
  return StoreOperatorForm(dataFolder, form);
}

OperatorForm LoadOperatorForm(const std::string& dataFolder, const std::string& name) {
  OPER table(dataFolder, true);
  if (!table.IsOpen() || !table.SeekOperator(name)) return {};
  const OperatorRow row = table.Row();
  return {row.name, row.code, row.rights, {}, {}};
}

}  // namespace shell
