/*
 * Deletes a dictionary table's files in one folder, then has CREAMYDB create that table again
 * there.
 */
#include "warehouse/stock/work_table.h"

#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "data/creamydb.h"
#include "data/strufilapp.h"

namespace warehouse {

bool FreshWorkTable(const std::string& folder, const char* symbol) {
  const data::TableDef* def = data::FindTable(symbol);
  if (def == nullptr) return false;
  const std::string file(def->file);
  std::error_code ec;
  for (const char* ext : {".tdz", ".cdx", ".fpt"}) {
    // A missing file leaves ec clear, so only a file that cannot be deleted stops the work.
    std::filesystem::remove(shell::InFolder(folder, file + ext), ec);
    if (ec) return false;
  }
  const data::TableDef* entries[] = {def};
  return data::CREAMYDB(folder, entries, true, {}).empty();
}

}  // namespace warehouse
