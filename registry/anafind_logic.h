// The in-depth search of the registry (ANAFIND) without its dialog: the
// subjects, and for the address-like fields and the phone also the contacts
// and destinations, in which a chosen field contains a text anywhere.
//
// The field choices, 1 to 7: "Denominazione", "Ragione Sociale",
// "Indirizzo", "CAP", "Città", "Provincia", "Telefono". The registry's name,
// postcode, province and phone are compared as stored, its company name,
// address and city in capitals; a contact's field always in capitals. The
// search text is compared exactly (the entry box has turned it into
// capitals). Choices 1 and 2 read only the registry.
#ifndef ZUBO_REGISTRY_ANAFIND_LOGIC_H_
#define ZUBO_REGISTRY_ANAFIND_LOGIC_H_

#include <string>
#include <string_view>
#include <vector>

namespace registry {

// The seven field captions, in choice order.
const std::vector<std::string>& FindCaptions();

struct FindColumn {
  std::string heading;  // with its leading blanks
  int width = 0;        // in average characters
};
// The columns of the result list for a choice.
std::vector<FindColumn> FindColumns(int choice);

using FindRow = std::vector<std::string>;  // the subject's name first, trailing blanks removed

// Every record of the registry, then (choices 3 to 7) of the contacts, of
// the working year whose chosen field holds `text` (without its outer
// blanks); the rows sorted by the subject's name.
std::vector<FindRow> FindInRegistry(int choice, std::string_view text);

}  // namespace registry

#endif  // ZUBO_REGISTRY_ANAFIND_LOGIC_H_
