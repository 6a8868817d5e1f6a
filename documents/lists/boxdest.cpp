/*
 * Collects a subject's goods destinations by walking its rows in the contacts table, and finds one
 * of them by name.
 */
#include "documents/lists/boxdest.h"

#include "platform/rt/text.h"
#include "registry/anacon.h"

namespace documents::lists {

std::vector<Destination> BOXDEST(std::string_view nome) {
  std::vector<Destination> out;
  Destination idem;
  idem.name = kIdem;
  out.push_back(idem);
  registry::ANACON contacts({}, true, true);
  // When opening or scoping fails the list still holds IDEM, so a caller can count on at least one
  // entry.
  if (!contacts.IsOpen() || !contacts.ScopeTo(nome)) return out;
  for (contacts.GoTop(); !contacts.Eof(); contacts.Skip(1)) {
    if (rt::AllTrim(contacts.INDIRIZZO()).empty()) continue;
    out.push_back({contacts.DESCRIZ(), contacts.INDIRIZZO(), contacts.CAP(), contacts.CITTA(), contacts.PROV(),
                   contacts.TIPO(), contacts.EMAIL(), contacts.PEC(), contacts.COIDEN()});
  }
  return out;
}

const Destination* FindDestination(const std::vector<Destination>& list, std::string_view name) {
  const std::string wanted = rt::AllTrim(name);
  for (const Destination& d : list) {
    // The pointer is into the caller's vector, so it dies with that vector or when it reallocates.
    if (rt::AllTrim(d.name) == wanted) return &d;
  }
  return nullptr;
}

}  // namespace documents::lists
