// BOXDEST: the goods destinations of a subject, offered by the transport
// data dialogs: first "IDEM" (the subject's own address), then each of the
// subject's contact rows that carries a street, in the rows' order.
//
// The subject is matched by its whole stored name, so "ROSSI" never offers
// the destinations of "ROSSI SPA". Two destinations may share a name; a
// caller looking one up by name takes the first.
#ifndef ZUBO_DOCUMENTS_LISTS_BOXDEST_H_
#define ZUBO_DOCUMENTS_LISTS_BOXDEST_H_

#include <string>
#include <string_view>
#include <vector>

namespace documents::lists {

struct Destination {
  std::string name;  // DESCRIZ; "IDEM" for the subject's own address
  std::string indirizzo, cap, citta, prov, tipo, email;
  bool pec = false;
  std::string coiden;
};

inline constexpr std::string_view kIdem = "IDEM";

std::vector<Destination> BOXDEST(std::string_view nome);

// The first destination of `list` named `name` (blanks around it aside);
// nullptr when none.
const Destination* FindDestination(const std::vector<Destination>& list, std::string_view name);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_BOXDEST_H_
