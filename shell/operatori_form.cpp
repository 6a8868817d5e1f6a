#include "shell/operatori_form.h"

#include "base/msgbox.h"
#include "data/status_text.h"
#include "platform/rt/text.h"
#include "shell/okpsw.h"
#include "shell/password.h"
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

bool StoreOperatorForm(const std::string& dataFolder, OperatorForm& form) {
  const std::string name = rt::AllTrim(form.name);
  const std::string rights = Login::IsAdministrator(name) ? "Z" : rt::AllTrim(form.rights);
  const std::string code = rt::Left(rt::AllTrim(form.code), 2);
  std::string error;
  const std::optional<std::string_view> password =
      form.password.empty() ? std::nullopt : std::optional<std::string_view>(form.password);
  if (!form.loaded) {
    if (!SetOperator(dataFolder, name, rights, password, code, &error)) {
      return operatori_form_detail::Fail("Impossibile registrare l'operatore " + name + ".\r" + error);
    }
    return true;
  }
  const OperatorRow& loaded = *form.loaded;
  std::vector<data::FieldEdit> edits = {
      {"DIRITTI", "Diritti", rights != loaded.rights, db::Value(loaded.rights), db::Value(rights)},
      {"COD", "Codice", code != loaded.code, db::Value(loaded.code), db::Value(code)}};
  if (password) {
    const std::optional<std::string> hash = HashPassword(*password);
    if (!hash) {
      return operatori_form_detail::Fail("Impossibile registrare l'operatore " + name +
                                         ".\rimpossibile calcolare l'impronta della password");
    }
    edits.push_back({"PSW", "Password", true, db::Value(loaded.psw), db::Value(*hash)});
  }
  std::vector<std::string> clashes;
  OperatorRow stored;
  const data::WriteResult written = UpdateOperator(dataFolder, name, edits, &clashes, &stored);
  if (!clashes.empty()) {
    // What was changed here and nowhere else stays as typed.
    if (rights == loaded.rights || stored.rights != loaded.rights) form.rights = stored.rights;
    if (code == loaded.code || stored.code != loaded.code) form.code = stored.code;
    form.loaded = stored;
    WARNING(data::ChangedElsewhereWarning(
        "L'operatore è stato modificato da un altro amministratore mentre era aperto qui.", clashes));
    return false;
  }
  if (written == data::WriteResult::kWritten) {
    form.loaded = stored;
    return true;
  }
  if (written == data::WriteResult::kLocked) error = "operatore in uso su un altro PC";
  if (written == data::WriteResult::kDeleted) error = "Operatore inesistente !";
  return operatori_form_detail::Fail("Impossibile registrare l'operatore " + name + ".\r" + error);
}

bool SaveOperatorForm(const std::string& dataFolder, FormMode mode, const OperatorForm& form) {
  if (const auto refusal = CheckOperatorForm(dataFolder, mode, form)) {
    return operatori_form_detail::Fail(refusal->message);
  }
  OperatorForm stored = form;
  return StoreOperatorForm(dataFolder, stored);
}

OperatorForm LoadOperatorForm(const std::string& dataFolder, const std::string& name) {
  OPER table(dataFolder, true);
  if (!table.IsOpen() || !table.SeekOperator(name)) return {};
  const OperatorRow row = table.Row();
  return {row.name, row.code, row.rights, {}, {}, row};
}

}  // namespace shell
