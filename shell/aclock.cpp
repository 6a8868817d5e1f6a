#include "shell/aclock.h"

#include "base/logg.h"
#include "platform/db/dbserver.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/text.h"

namespace shell {

namespace aclock_detail {
constexpr int kOperatorWidth = 15;

std::string Text(const db::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}
}  // namespace aclock_detail

int ACLOCK(std::string_view op, std::string_view operation, const std::string& yearFolder,
           const std::string& logFolder) {
  using aclock_detail::Text;
  if (yearFolder.empty() || !db::ResolvePath(yearFolder + "lock.cdx").has_value()) return 0;
  db::DbServer table;
  if (!table.OpenIn(yearFolder, "lock") || !table.SetOrder("OPERATORE")) return 0;
  const std::string key = rt::PadR(rt::AllTrim(op), aclock_detail::kOperatorWidth);
  int left = 0;
  for (bool found = table.Seek(key); found && !table.Eof() && Text(table.FieldGet("OPERATORE")) == key;) {
    // A deleted row leaves the order's walk, so the search starts again.
    if (table.Delete() && table.Commit()) {
      table.Unlock();
      found = table.Seek(key);
      continue;
    }
    table.Unlock();
    ++left;
    LOGG("e",
         "Archivio Lock, Impossibile rimuovere " + rt::AllTrim(op) + " : " + rt::AllTrim(Text(table.FieldGet("FILE"))) +
             " >" + std::string(operation),
         logFolder);
    table.Skip(1);
    found = true;
  }
  return left;
}

}  // namespace shell
