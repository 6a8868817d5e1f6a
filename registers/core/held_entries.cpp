/*
 * Words the messages for a renumbering that met journal entries held by another table object. Both
 * public functions walk the journal's shared entries table, one by date and the other by a list of
 * records, and HeldEntryLine describes the record the table stands on. They test the locks afresh,
 * so the list can come out empty, and each has a separate text for that case. Both move the
 * table's position and leave it without date bounds.
 */
#include "registers/core/held_entries.h"

#include <optional>
#include <vector>

#include "base/strhelp.h"
#include "data/lockr.h"
#include "journal/core/journal_list_logic.h"
#include "platform/rt/text.h"

namespace registers {

namespace {

// The current entry named with where it is open, when another table object
// holds it; "" when none does.
std::string HeldEntryLine(data::DataTable& entries) {
  const uint32_t recno = entries.RecNo();
  // The table must already stand on the entry to test, since the lock test and the texts below
  // refer to the current record.
  if (!entries.LockedElsewhere(recno)) return {};
  const rt::Date date = journal::HeaderDate(entries, "DATAPROT");
  std::string where;
  if (entries.LockedInThisProcess(recno)) {
    where = "aperto su questa postazione";
  } else {
    const std::optional<std::string> holder = data::LockHolder(entries.Path(), recno);
    where = "aperto su un'altra postazione";
    // The operator is added only when the lock gives a name that is not blank.
    if (holder && !rt::AllTrim(*holder).empty()) where += " (operatore " + rt::Upper(rt::AllTrim(*holder)) + ")";
  }
  const std::string document = rt::AllTrim(journal::ListDocNumber(entries));
  return "movimento del " + (date.IsEmpty() ? std::string() : rt::DTOC(date)) + " (" +
         rt::RTrim(entries.Text("DCAUSAL")) + (document.empty() ? "" : ", documento " + document) +
         ", protocollo " + rt::AllTrim(entries.Text("NUMPROT")) + "): " + where;
}

}  // namespace

std::string HeldEntriesQuestion(Journal& journal, const rt::Date& from) {
  std::vector<std::string> held;
  data::DataTable& entries = *journal.entries;
  for (ScopeEntries(entries, from, {}); !entries.Eof(); entries.Skip()) {
    if (std::string line = HeldEntryLine(entries); !line.empty()) held.push_back(std::move(line));
  }
  // Takes the date bound off again, or later users of this shared table would still be limited to
  // entries from `from` on.
  ScopeEntries(entries, {}, {});
  if (held.empty()) {
    return "Alcuni movimenti di Prima Nota erano in uso e ora sono liberi:\rla Prima Nota non è stata riordinata."
           "\rVuoi stampare ugualmente ?";
  }
  return "La Prima Nota non è stata riordinata: questi movimenti sono in uso:" +
         shell::DocumentLines(held, 20, "movimenti") + "\rVuoi stampare ugualmente ?";
}

std::string HeldEntriesRefusal(Journal& journal, const std::vector<uint32_t>& toNumber) {
  std::vector<std::string> held;
  data::DataTable& entries = *journal.entries;
  ScopeEntries(entries, {}, {});
  for (const uint32_t recno : toNumber) {
    // A record number the table cannot go to is passed over.
    if (!entries.GoTo(recno)) continue;
    if (std::string line = HeldEntryLine(entries); !line.empty()) held.push_back(std::move(line));
  }
  entries.GoTop();
  if (held.empty()) {
    return "La stampa definitiva non è stata eseguita: alcuni movimenti di Prima Nota da numerare erano in uso e "
           "ora sono liberi.\rRipetere la stampa.";
  }
  return "La stampa definitiva non è stata eseguita: questi movimenti di Prima Nota da numerare sono in uso:" +
         shell::DocumentLines(held, 20, "movimenti") +
         "\rChiudere ciascun movimento (salvandolo con F5 o abbandonandolo) e ripetere la stampa.";
}

}  // namespace registers
