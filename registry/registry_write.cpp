/*
 * Changes the current record under its lock, with a copy of the fields taken first so that a
 * refused fill can be undone.
 */
#include "registry/registry_write.h"

#include <vector>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/status_text.h"

namespace registry {

bool WriteRegistry(ANAGRAFI& table, const std::function<bool()>& fill) {
  if (table.Eof()) return false;
  const bool held = table.Locks().count(table.RecNo()) > 0;
  if (!held && !data::LOCKR(table, 5)) {
    shell::WARNING("Il soggetto è utilizzato da un altro operatore !\rRiprovare più tardi.");
    return false;
  }
  std::vector<db::Value> before;
  for (int pos = 1; pos <= table.FieldCount(); ++pos) before.push_back(table.FieldGet(pos));
  bool ok = fill();
  if (!ok) {
    // Fields count from 1, the copy from 0.
    for (size_t i = 0; i < before.size(); ++i) table.FieldPut(static_cast<int>(i) + 1, before[i]);
  }
  // Commit stands first so that it runs after a refused fill as well, writing the restored values.
  ok = table.Commit() && ok;
  if (!held) data::UNLOCKR(table);
  if (!ok) shell::ERROR("Impossibile salvare il soggetto: " + data::StatusText(table.Status()));
  return ok;
}

}  // namespace registry
