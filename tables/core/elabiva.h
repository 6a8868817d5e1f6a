// ELABIVA's work without widgets: one VAT code replaced by another in every
// item (code and rate) and every customer and supplier (code only).
//
// Contract:
// - Refused with a warning, and nothing changed, when the new code is empty,
//   equals the old one, or no table is chosen.
// - Each table is changed only when every one of its records could be locked
//   (10 s each); otherwise it is left as it was and the user is told which
//   table was not changed. Codes compare exactly (four characters as stored).
// - Each table changed is noted in the events log of the data folder.
#ifndef ZUBO_TABLES_CORE_ELABIVA_H_
#define ZUBO_TABLES_CORE_ELABIVA_H_

#include <string>

#include "data/progwin.h"

namespace tables {

struct VatReplacement {
  std::string oldCode;
  std::string newCode;
  double newRate = 0;
  bool items = true;     // "Articoli"
  bool registry = true;  // "Anagrafica"
};

struct VatReplacementResult {
  bool started = false;  // false: refused with a warning
  int itemsChanged = -1;     // -1: not changed (not chosen or not lockable)
  int registryChanged = -1;
};

VatReplacementResult ReplaceVatCode(const VatReplacement& job, data::PROGWIN& progress);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_ELABIVA_H_
