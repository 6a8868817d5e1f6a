// The journal entries a renumbering was refused for: each named with where
// it is open, so that the clerk closes the very form on this workstation or
// knows which other one to ask.
#ifndef ZUBO_REGISTERS_CORE_HELD_ENTRIES_H_
#define ZUBO_REGISTERS_CORE_HELD_ENTRIES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/date.h"
#include "registers/core/register_compile.h"

namespace registers {

// What refuses a definitive print whose numbering found entries held: those
// of `toNumber` (the records of the entries the print numbers,
// EntriesToNumber) that another table object holds, one a line, "movimento
// del 12/03/26 (VENDITE, documento 5/2026, protocollo 123): aperto su questa
// postazione" (or "su un'altra postazione", with its operator when noted),
// the first ones of a long list and how many others, and how to free them;
// when none is held any more (its holder let go meanwhile), that the print is
// to be run again.
std::string HeldEntriesRefusal(Journal& journal, const std::vector<uint32_t>& toNumber);

// The question after a reordering that found entries held: the held entries
// dated from `from` (empty: every one), named and bounded as the refusal names
// them, and whether to print without the reordering.
std::string HeldEntriesQuestion(Journal& journal, const rt::Date& from);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_HELD_ENTRIES_H_
