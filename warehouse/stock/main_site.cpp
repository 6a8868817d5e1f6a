#include "warehouse/stock/main_site.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/msgbox.h"
#include "data/retry_clock.h"
#include "documents/store/movidoc.h"
#include "items/core/qta4sede.h"
#include "platform/db/dbserver.h"
#include "platform/rt/text.h"
#include "warehouse/stock/qsedeap.h"

namespace warehouse {
namespace {

constexpr int kHoldSeconds = 5;

// The label a stored site takes: the old main site's blank its name, the
// new main site's name a blank; any other stays.
class Relabel {
 public:
  Relabel(std::string_view before, std::string_view now) : old_(rt::AllTrim(before)), new_(rt::AllTrim(now)) {}
  // Whether `site` changes, and to what.
  bool Changes(std::string_view site, std::string& to) const {
    const std::string name = rt::AllTrim(site);
    if (name.empty()) {
      to = old_;
      return true;
    }
    if (!new_.empty() && name == new_) {
      to.clear();
      return true;
    }
    return false;
  }

 private:
  std::string old_;
  std::string new_;
};

bool Hold(db::DbServer& t) {
  return t.IsOpen() && data::RetryFor(kHoldSeconds, [&t] { return t.FLock(); });
}

// Headers: the receiving site of every document (TONOME), and the giving
// site of a transfer (NOME: the other documents hold the customer or
// supplier there).
bool RelabelHeaders(documents::MOVIDOC& t, const Relabel& r) {
  bool ok = true;
  t.SetOrder(0);
  std::string to;
  for (uint32_t n = 1, last = t.LastRec(); n <= last; ++n) {
    if (!t.GoTo(n) || t.Deleted()) continue;
    const std::string causale = t.CAUSALE();
    const bool transfer = causale.size() > 1 && causale[1] == 'I';
    bool changed = false;
    if (r.Changes(t.TONOME(), to)) {
      ok = t.TONOME(to) && ok;
      changed = true;
    }
    if (transfer && r.Changes(t.NOME(), to)) {
      ok = t.NOME(to) && ok;
      changed = true;
    }
    if (changed) ok = t.Commit() && ok;
  }
  return ok;
}

bool RelabelOpening(QSEDEAP& t, const Relabel& r) {
  bool ok = true;
  t.SetOrder(0);
  std::string to;
  for (uint32_t n = 1, last = t.LastRec(); n <= last; ++n) {
    if (!t.GoTo(n) || t.Deleted() || !r.Changes(t.SEDE(), to)) continue;
    ok = t.SEDE(to) && t.Commit() && ok;
  }
  return ok;
}

}  // namespace

bool RenameMainSiteWithHistory(std::string_view before, std::string_view now, const std::function<bool()>& whileHeld) {
  const std::string oldName = rt::AllTrim(before);
  const std::string newName = rt::AllTrim(now);
  if (oldName == newName) return true;
  MainSiteRows rows(oldName, newName);
  if (!rows.Lock()) return false;
  // A main site without a name had its stock and its history under the
  // blank, which stays the main site's: only the rows move.
  std::optional<documents::MOVIDOC> headers;
  std::optional<QSEDEAP> opening;
  if (!oldName.empty()) {
    headers.emplace();
    opening.emplace();
    if (!Hold(*headers)) return false;
    // A year without opening rows per site has none to relabel.
    if (!opening->IsOpen()) {
      opening.reset();
    } else if (!Hold(*opening)) {
      headers->Unlock();
      return false;
    }
  }
  // The name is stored while all it moves is held: another workstation
  // booking at a site reads it (after its own rows' wait) with the rows it
  // names.
  if (whileHeld && !whileHeld()) {
    if (headers) headers->Unlock();
    if (opening) opening->Unlock();
    return false;
  }
  bool history = true;
  if (headers) {
    const Relabel r(oldName, newName);
    history = RelabelHeaders(*headers, r);
    history = headers->Unlock() && history;
    if (opening) {
      history = RelabelOpening(*opening, r) && history;
      history = opening->Unlock() && history;
    }
  }
  const bool moved = rows.Apply();
  if (!history || !moved) {
    std::string text = newName.empty() ? std::string("La sede principale non ha più un nome, ma:")
                                       : "La sede principale diventa \"" + newName + "\", ma:";
    if (!history) {
      text += "\ralcuni documenti o giacenze iniziali dell'anno non sono stati aggiornati: il ricalcolo delle "
              "giacenze potrebbe attribuire alla sede principale quantità di \"" + oldName + "\";";
    }
    if (!moved) {
      text += "\rle giacenze di alcuni articoli non sono state spostate: eseguire il ricalcolo delle giacenze.";
    }
    shell::WARNING(text);
  }
  return true;
}

}  // namespace warehouse
