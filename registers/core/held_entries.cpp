#include "registers/core/held_entries.h"

#include <optional>
#include <vector>

#include "data/lockr.h"
#include "journal/core/journal_list_logic.h"
#include "platform/rt/text.h"

namespace registers {

namespace {

std::vector<std::string> HeldEntryLines(Journal& journal, const rt::Date& from, const rt::Date& to) {
  std::vector<std::string> out;
  data::DataTable& entries = *journal.entries;
  ScopeEntries(entries, from, to);
  for (; !entries.Eof(); entries.Skip()) {
    const uint32_t recno = entries.RecNo();
    if (!entries.LockedElsewhere(recno)) continue;
    const rt::Date date = journal::HeaderDate(entries, "DATAPROT");
    std::string where;
    if (entries.LockedInThisProcess(recno)) {
      where = "aperto su questa postazione";
    } else {
      const std::optional<std::string> holder = data::LockHolder(entries.Path(), recno);
      where = "aperto su un'altra postazione";
      if (holder && !rt::AllTrim(*holder).empty()) where += " (operatore " + rt::Upper(rt::AllTrim(*holder)) + ")";
    }
    const std::string document = rt::AllTrim(journal::ListDocNumber(entries));
    out.push_back("movimento del " + (date.IsEmpty() ? std::string() : rt::DTOC(date)) + " (" +
                  rt::RTrim(entries.Text("DCAUSAL")) + (document.empty() ? "" : ", documento " + document) +
                  ", protocollo " + rt::AllTrim(entries.Text("NUMPROT")) + "): " + where);
  }
  ScopeEntries(entries, {}, {});
  return out;
}

}  // namespace

std::string HeldEntriesQuestion(Journal& journal, const rt::Date& from) {
  const std::vector<std::string> held = HeldEntryLines(journal, from, {});
  if (held.empty()) {
    return "Alcuni movimenti di Prima Nota erano in uso e ora sono liberi:\rla Prima Nota non è stata riordinata."
           "\rVuoi stampare ugualmente ?";
  }
  std::string text = "La Prima Nota non è stata riordinata: questi movimenti sono in uso:";
  for (const std::string& h : held) text += "\r- " + h;
  return text + "\rVuoi stampare ugualmente ?";
}

std::string HeldEntriesRefusal(Journal& journal, const rt::Date& from, const rt::Date& to) {
  const std::vector<std::string> held = HeldEntryLines(journal, from, to);
  if (held.empty()) {
    return "La stampa definitiva non è stata eseguita: alcuni movimenti di Prima Nota da numerare erano in uso e "
           "ora sono liberi.\rRipetere la stampa.";
  }
  std::string text = "La stampa definitiva non è stata eseguita: questi movimenti di Prima Nota da numerare sono "
                     "in uso:";
  for (const std::string& h : held) text += "\r- " + h;
  return text + "\rChiudere ciascun movimento (salvandolo con F5 o abbandonandolo) e ripetere la stampa.";
}

}  // namespace registers
