/*
 * Each function starts from text keys and returns plain values, so a caller needs no open table of
 * its own. Entries and tabs share the kind digits 1 to 4.
 */
#include "production/core/commite_logic.h"

#include "base/msgbox.h"
#include "plant/commvo.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {

std::vector<CommiteEntry> CommiteEntries(std::string_view nprot) {
  std::vector<CommiteEntry> out;
  for (const auto& [key, descr] : plant::COMVENMAT(nprot)) {
    if (key.empty()) continue;
    // The first character is the kind and the rest the code: "3AB12 " gives digit 3 and code
    // "AB12".
    out.push_back({key[0] - '0', rt::AllTrim(key.substr(1)), rt::RTrim(descr)});
  }
  return out;
}

CommiteTabs TabsFor(std::string_view causale) {
  const char cls = causale.size() > 0 ? causale[0] : ' ';
  const char side = causale.size() > 1 ? causale[1] : ' ';
  // "BV" opens on tab 1 and "BA" on 3; a kind not starting with B, an empty one included, opens on
  // 2.
  if (cls != 'B') return {{2, 3, 4}, 2};
  if (side == 'V') return {{1, 2, 3}, 1};
  return {{2, 3, 4}, 3};
}

std::optional<CompositionLine> CompositionLineOf(std::string_view nprot, std::string_view comp) {
  plant::COMMVO rows({}, true, true);
  const std::string key = plant::JobKey(nprot, 12) + rt::PadL(rt::AllTrim(comp), 5);
  if (!rows.IsOpen() || !rows.SetOrder("PROT") || !rows.Seek(db::Value(key)) || rows.Eof() ||
      rows.NPROT() + rows.COMP() != key) {
    shell::WARNING("La voce della commessa non esiste più: nessuna riga è stata aggiunta.");
    return std::nullopt;
  }
  CompositionLine l;
  l.descr = rt::AllTrim(rows.COMP()) + " " + rt::RTrim(rows.VOCE());
  l.unit = rt::RTrim(rows.UN());
  l.price = rows.COSTO();
  l.discount = rows.SCONTO() == 0 ? std::string() : rt::AllTrim(rt::Str(rows.SCONTO(), 5, 2));
  l.vatCode = rows.COD_IVA();
  l.vatRate = rows.ALI_IVA();
  return l;
}

}  // namespace production
