#include "shell/okpsw.h"

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "base/setdiz.h"
#include "data/status_text.h"
#include "platform/rt/text.h"
#include "shell/oper.h"
#include "shell/password.h"

namespace shell {

namespace {
constexpr int kAdministratorTerm = 13;
constexpr std::string_view kAdministratorRights = "Z";
}  // namespace

Login::Login(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::string Login::AdministratorName() { return Term(kAdministratorTerm); }

bool Login::IsAdministrator(std::string_view name) {
  return rt::Upper(rt::AllTrim(name)) == rt::Upper(AdministratorName());
}

std::string Login::OnlyOperator() const {
  OPER table(dataFolder_, true);
  if (!table.IsOpen()) return {};
  const std::vector<OperatorRow> rows = table.Rows();
  return rows.size() == 1 ? rows.front().name : std::string();
}

bool Login::Prepare() {
  std::string error;
  if (EnsureOperTable(dataFolder_, &error)) return true;
  ERROR("Impossibile aprire l'archivio degli operatori.\r" + error);
  return false;
}

bool Login::NeedsAdministratorPassword() {
  OPER table(dataFolder_, true);
  return !table.IsOpen() || !table.SeekOperator(AdministratorName()) || !IsPasswordHash(table.Row().psw);
}

bool Login::SetAdministratorPassword(std::string_view password, std::string_view confirmation) {
  if (password.empty()) {
    ERROR("La password dell'amministratore non può essere vuota !");
    return false;
  }
  if (password != confirmation) {
    ERROR("Le due password non coincidono !");
    return false;
  }
  std::string error;
  if (!SetOperator(dataFolder_, AdministratorName(), kAdministratorRights, password, std::nullopt, &error)) {
    ERROR("Impossibile registrare la password dell'amministratore.\r" + error);
    return false;
  }
  LOGG("e", "Impostata la password dell'amministratore", dataFolder_);
  return true;
}

Login::Result Login::OKPSW(std::string_view name, std::string_view password) {
  const std::string who = rt::AllTrim(name);
  OPER table(dataFolder_, true);
  if (!table.IsOpen()) {
    ERROR("Impossibile aprire l'archivio degli operatori.\r" + data::StatusText(table.Status()));
    return Result::kEnd;
  }
  if (table.SeekOperator(who)) {
    const OperatorRow row = table.Row();
    if (VerifyPassword(row.psw, password)) {
      Glob().operatorName = row.name;
      Glob().rightsLetter = IsAdministrator(row.name) ? std::string(kAdministratorRights) : row.rights;
      failures_ = 0;
      return Result::kOk;
    }
  }
  ++failures_;
  LOGG("e", "Accesso rifiutato: operatore \"" + who + "\", tentativo " + std::to_string(failures_), dataFolder_);
  if (failures_ >= kMaxAttempts) {
    ERROR("Tentativi di accesso esauriti.\rIl programma viene chiuso.");
    return Result::kEnd;
  }
  ERROR("Operatore o password non validi !");
  return Result::kRefused;
}

}  // namespace shell
