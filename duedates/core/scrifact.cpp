/*
 * Builds references by finding the highest number under a prefix and adding one. The file order
 * does the search: scoped to the prefix, its bottom key holds the highest number. A due date's
 * draw searches two tables and writes under a file lock; an item's only computes.
 */
#include "duedates/core/scrifact.h"

#include <algorithm>
#include <cstdlib>

#include "base/strhelp.h"
#include "data/lockr.h"
#include "data/riposerv.h"
#include "duedates/core/toact.h"
#include "duedates/core/todo.h"
#include "duedates/core/todo_lock.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

// The number (characters from+1 .. from+width of RIFACT) of the last key
// that begins with `prefix` in `order`: the highest, numbers being
// blank-padded; 0 when there is none.
long HighestNumber(data::DataTable& table, std::string_view order, std::string_view prefix, size_t from,
                   size_t width) {
  if (!table.IsOpen()) return 0;
  // The search changes order, scopes and record, so they are saved here and put back before
  // returning.
  const data::SavedPosition saved = data::RIPOSERV(table);
  table.SetOrder(order);
  table.OrderScope(db::DbServer::kTop, std::string(prefix));
  table.OrderScope(db::DbServer::kBottom, std::string(prefix));
  long highest = 0;
  if (table.GoBottom() && !table.Eof()) {
    const std::string digits =
        rt::AllTrim(rt::SubStr(table.Text("RIFACT"), static_cast<long>(from) + 1, static_cast<long>(width)));
    // Blank digits read as 0, so the next number is 1.
    highest = std::atol(digits.c_str());
  }
  data::RIPOSERV(table, saved);
  return highest;
}

}  // namespace

std::optional<std::string> DrawDueDateReference(TODO& todo, std::string_view year) {
  if (!todo.IsOpen() || todo.Eof()) return std::nullopt;
  const std::string lead = rt::PadL(year.size() >= 2 ? std::string(year.substr(year.size() - 2)) : std::string(year), 2);
  // Taken before the search and kept past Commit, so the next draw sees this number.
  TodoFileLock lock(todo.Path(), TodoLock::kReference);
  if (!lock.Held()) return std::nullopt;
  long highest = 0;
  {
    TODO others(todo.Folder(), true, true);
    highest = std::max(highest, HighestNumber(others, "RIFACT", lead, 2, 10));
    TOACT items(todo.Folder(), true, true);
    // An item key "24         7    1" gives 7: only characters 3 to 12 are read.
    highest = std::max(highest, HighestNumber(items, "rifact", lead, 2, 10));
  }
  const std::string reference = lead + shell::CODICE1(std::to_string(highest), 10);
  if (reference.size() != kRifactWidth) return std::nullopt;
  if (!todo.RIFACT(reference) || !todo.Commit()) return std::nullopt;
  return reference;
}

std::string NextItemReference(TOACT& toact, std::string_view prefix) {
  // Padding to the full 12 characters keeps the row number at characters 13 to 17.
  const std::string p = rt::PadR(prefix, kRifactWidth);
  const long highest = HighestNumber(toact, "rifact", p, kRifactWidth, 5);
  return p + shell::CODICE1(std::to_string(highest), 5);
}

}  // namespace duedates
