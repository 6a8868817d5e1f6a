// Registry lookups: what the other subsystems read of one subject by its
// name without opening a window. Each call opens its own registry (or bank)
// table shared, reads and closes it; nothing is cached.
//
// Contract:
// - A subject is found only by its whole name: the name is padded to the 30
//   characters of NOME before the seek, so a name that no subject has never
//   answers with a longer name that begins with it. Stored names (with their
//   trailing blanks) and trimmed ones find the same subject.
// - Not found is no error: the results are blank texts, 0, false, as the
//   fields read at the end of the table.
#ifndef ZUBO_REGISTRY_LOOKUPS_H_
#define ZUBO_REGISTRY_LOOKUPS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace registry {

// The commercial conditions of a subject.
struct Conditions {
  std::string codpag;   // payment terms code (4)
  double sconto = 0;    // extra discount percentage
  std::string note;     // notes for documents, trailing blanks removed
  std::string cod_iva;  // VAT regime code (4)
  std::string agente;   // agent's name (30)
  std::string vettore;  // usual carrier's name (30)
  std::string codspe;   // charges item code
  int fatel = 0;        // e-invoice channel; 99 for an own site
  std::string codpa;    // e-invoice recipient code, trimmed; "0000000" / "XXXXXXX" when blank
  std::string pec;      // certified e-mail (40)
  std::string spay;     // VAT chargeability (1)
  bool fcomp = false;   // compact invoice
};

// The conditions of the subject named (blanks for a name no subject has).
// A subject without a VAT regime is said nothing here: the rows take their
// items' VAT, and a row left with none says so (kNoVatRegime).
Conditions COND4SOGG(std::string_view name);

// Said when a row has no VAT code: neither its item nor its subject gives one.
inline constexpr char kNoVatRegime[] =
    "Il soggetto non ha assegnato alcun codice IVA !\rIl programma non è in grado di calcolare l'imposta.";

// The customer sub-account for side "V", the supplier one for any other.
std::string CF2CONTO(std::string_view name, std::string_view side);

// The fiscal code.
std::string NOME2CF(std::string_view name);

// "C" a customer that is not a supplier, "F" a supplier that is not a
// customer, "" otherwise.
std::string CLIFOR(std::string_view name);

// The free notes (BNOTES).
std::string ANANOTE(std::string_view name);

// Empty `bank`: the bank names of BANKT, once each, in name order.
// Otherwise the branches of the banks whose name begins with `bank`, a
// branch repeated only when another one came between.
std::vector<std::string> FILLBANK(std::string_view bank);

// Records `date` as the first-invoice date of the customer named, once: a
// date already stored is kept. Not found, not a customer, or its record
// held by another workstation for 5 s: nothing changes. False when `date`
// is empty or the registry cannot be opened.
bool PRIFAT(std::string_view name, const rt::Date& date);

}  // namespace registry

#endif  // ZUBO_REGISTRY_LOOKUPS_H_
