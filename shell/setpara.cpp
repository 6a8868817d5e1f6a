#include "shell/setpara.h"

#include <utility>

#include "platform/db/dbserver.h"
#include "platform/rt/text.h"

namespace shell {

bool ReadAccountSettings(const std::string& yearFolder, AccountSettings* out) {
  *out = AccountSettings{};
  db::DbServer table;
  if (yearFolder.empty() || !table.OpenIn(yearFolder, "parac", true, true)) return false;
  const std::pair<uint32_t, std::string AccountSettings::*> records[] = {
      {1, &AccountSettings::ivaV},    {2, &AccountSettings::ivaO},      {3, &AccountSettings::ivaA},
      {22, &AccountSettings::ivaS},   {23, &AccountSettings::ivaP},     {4, &AccountSettings::mastroC},
      {5, &AccountSettings::mastroF}, {6, &AccountSettings::mastroCas}, {7, &AccountSettings::ivaR},
      {8, &AccountSettings::utilP},   {9, &AccountSettings::utilC},
  };
  const uint32_t last = table.LastRec();
  for (const auto& [recno, member] : records) {
    if (recno > last || !table.GoTo(recno)) continue;
    const db::Value v = table.FieldGet("SVAL");
    if (const auto* s = std::get_if<std::string>(&v)) out->*member = rt::RTrim(*s);
  }
  return true;
}

bool SETPARA() { return ReadAccountSettings(Glob().yearFolder, &Glob().accounts); }

}  // namespace shell
