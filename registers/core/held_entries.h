// The journal entries a renumbering was refused for: each named with where
// it is open, so that the clerk closes the very form on this workstation or
// knows which other one to ask.
#ifndef ZUBO_REGISTERS_CORE_HELD_ENTRIES_H_
#define ZUBO_REGISTERS_CORE_HELD_ENTRIES_H_

#include <string>

#include "platform/rt/date.h"
#include "registers/core/register_compile.h"

namespace registers {

// What refuses a definitive print whose numbering found entries held: the
// entries of `journal` dated from `from` to `to` (the print's span) that another
// table object holds, one a line, "movimento del 12/03/26 (VENDITE,
// documento 5/2026, protocollo 123): aperto su questa postazione" (or "su
// un'altra postazione", with its operator when noted), and how to free
// them; when none is held any more (its holder let go meanwhile), that the
// print is to be run again. Leaves the entries unscoped.
std::string HeldEntriesRefusal(Journal& journal, const rt::Date& from, const rt::Date& to);

// The question after a reordering that found entries held: the held entries
// dated from `from` (empty: every one), named as the refusal names them, and
// whether to print without the reordering.
std::string HeldEntriesQuestion(Journal& journal, const rt::Date& from);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_HELD_ENTRIES_H_
