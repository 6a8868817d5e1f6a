/*
 * Splits a signed balance into a side mark and two unsigned amounts, and hands out the work table
 * only once it is open exclusively and emptied.
 */
#include "accounts/s_bil.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "data/table_folders.h"
#include "platform/db/path_resolve.h"

namespace accounts {

bool S_BIL::PutBalance(double b) {
  if (std::fabs(b) < 0.001) return AP("") && DARE(0) && AVERE(0);
  if (b > 0) return AP("A") && DARE(b) && AVERE(0);
  return AP("P") && DARE(0) && AVERE(-b);
}

std::unique_ptr<S_BIL> PrepareS_BIL() {
  const data::TableDef& def = *data::FindTable("S_BIL");
  const std::string folder = data::DefaultFolder(def);
  // A user's own order must never be inherited by the next one.
  while (const std::optional<std::string> index = db::ResolveCaseInsensitive(folder, std::string(def.file) + ".cdx")) {
    std::error_code ec;
    // Names differing only in case can lie side by side, hence the loop; a failed removal must end
    // it, or the same file would be found forever.
    if (!std::filesystem::remove(*index, ec)) break;
  }
  auto table = std::make_unique<S_BIL>(std::string_view{}, false, false);
  if (!table->IsOpen() || !table->Zap()) return nullptr;
  return table;
}

}  // namespace accounts
