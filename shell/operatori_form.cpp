#include "shell/operatori_form.h"

#include "platform/rt/text.h"
#include "shell/core/msgbox.h"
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

bool SaveOperatorForm(const std::string& dataFolder, FormMode mode, const OperatorForm& form) {
  using operatori_form_detail::Fail;
  const std::string name = rt::AllTrim(form.name);
  if (name.empty()) return Fail("Indicare il nome dell'operatore !");
  if (rt::Len(name) > 15) return Fail("Il nome dell'operatore può avere al massimo 15 caratteri !");
  const bool administrator = Login::IsAdministrator(name);
  bool exists = false;
  {
    OPER table(dataFolder, true);
    if (!table.IsOpen()) return Fail("Impossibile aprire l'archivio degli operatori.\r" + table.Status().ToString());
    exists = table.SeekOperator(name);
  }
  if (mode == FormMode::kNew && (exists || administrator)) return Fail("Operatore già presente !");
  if (mode == FormMode::kModify && !exists) return Fail("Operatore inesistente !");
  const std::string rights = administrator ? "Z" : rt::AllTrim(form.rights);
  if (!administrator && !operatori_form_detail::ValidRights(rights)) {
    return Fail("Indicare i diritti dell'operatore (M, A o V) !");
  }
  if (mode == FormMode::kNew && form.password.empty()) return Fail("Indicare la password dell'operatore !");
  if (form.password != form.confirmation) return Fail("Le due password non coincidono !");
  std::string error;
  const std::optional<std::string_view> password =
      form.password.empty() ? std::nullopt : std::optional<std::string_view>(form.password);
  if (!SetOperator(dataFolder, name, rights, password, rt::Left(rt::AllTrim(form.code), 2), &error)) {
    return Fail("Impossibile registrare l'operatore " + name + ".\r" + error);
  }
  return true;
}

OperatorForm LoadOperatorForm(const std::string& dataFolder, const std::string& name) {
  OPER table(dataFolder, true);
  if (!table.IsOpen() || !table.SeekOperator(name)) return {};
  const OperatorRow row = table.Row();
  return {row.name, row.code, row.rights, {}, {}};
}

}  // namespace shell
