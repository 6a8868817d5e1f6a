/*
 * Decides whether a table can be used and, if not, puts up an Italian error box. OKDB and OKINDX
 * pass their conditions to RetryFor with one shared time limit and word the box through CheckText.
 * Both read the global lQuietCheck, but at different points.
 */
#include "data/okdb.h"

#include "base/msgbox.h"
#include "data/retry_clock.h"
#include "platform/rt/text.h"

namespace data {

bool lQuietCheck = false;

namespace okdb_internal {

constexpr int kCheckSeconds = 5;

std::string CheckText(std::string_view lead, std::string_view fileName) {
  return std::string(lead) + CheckedName(fileName) +
         " sembra corrotto o mancante !\rAVVIARE LA MANUTENZIONE.\r\r"
         "Se il problema si ripete, rivolgersi al centro di assistenza.";
}

}  // namespace okdb_internal

std::string CheckedName(std::string_view fileName) {
  // The size test keeps the unsigned subtraction from wrapping; a name of four characters or fewer
  // gives an empty string.
  const std::string_view stem =
      fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string_view();
  return rt::Upper(stem);
}

bool OKDB(db::DbServer& table, std::string_view fileName) {
  const bool ok = RetryFor(okdb_internal::kCheckSeconds,
                           [&table] { return table.IsOpen() && table.Status().ok(); });
  // lQuietCheck drops just the box here; the wait and the result stay the same.
  if (!ok && !lQuietCheck) shell::ERROR(okdb_internal::CheckText("Il file ", fileName));
  return ok;
}

bool OKINDX(db::DbServer& table, std::string_view fileName, std::string_view tag) {
  if (lQuietCheck) return false;
  // A damaged index does not mend by waiting: said at once.
  if (table.IsOpen() && table.IndexDamaged()) {
    shell::ERROR(okdb_internal::CheckText("Il file indice ", fileName));
    return false;
  }
  const bool ok = RetryFor(okdb_internal::kCheckSeconds, [&table, tag] {
    // SetOrder comes last so that it is tried only on an open table whose index is not stale.
    return table.IsOpen() && !table.IndexStale() && table.SetOrder(tag);
  });
  if (ok) {
    table.GoTop();
  } else {
    shell::ERROR(okdb_internal::CheckText("Il file indice ", fileName));
  }
  return ok;
}

}  // namespace data
