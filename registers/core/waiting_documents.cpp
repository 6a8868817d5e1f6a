#include "registers/core/waiting_documents.h"

#include <string>
#include <vector>

#include "accounts/payment_entry_date.h"
#include "base/strhelp.h"
#include "documents/store/entry_waiting.h"

namespace registers {

namespace {

// The words on those of the waiting documents whose kind no reason offers
// to register: their proposal would find nothing to apply.
std::string UnregisteredKinds(char side, const rt::Date& from, const rt::Date& to, const std::string& folder) {
  std::string text;
  for (const char s : {'V', 'A'}) {
    if (side != ' ' && side != s) continue;
    for (const char kind : {'F', 'N'}) {
      const std::string causale = std::string("B") + s + kind;
      if (!accounts::ReasonsOffered(causale, folder).empty()) continue;
      const std::string words =
          accounts::MissingReasonWords(causale, documents::DocumentsWaitingForEntry(s, from, to, folder, causale));
      if (!words.empty()) text += "\r" + words;
    }
  }
  return text;
}

}  // namespace

std::string WaitingDocumentsRefusal(Register reg, const rt::Date& from, const rt::Date& to,
                                    const std::string& folder) {
  const char side = reg == Register::kJournal ? ' ' : IsPurchases(reg) ? 'A' : 'V';
  const std::vector<std::string> waiting = documents::DocumentsWaitingForEntry(side, from, to, folder);
  const std::vector<std::string> entering = documents::PaymentsWhoseEntryIsOpen(side, from, to, folder);
  if (waiting.empty() && entering.empty()) return {};
  std::string text = "La stampa definitiva non è stata eseguita:";
  if (!waiting.empty()) {
    text += " nel periodo scelto questi documenti non sono ancora registrati in Prima Nota:" +
            shell::DocumentLines(waiting) +
            "\rSi registrano aprendo ciascun documento e salvandolo (F5), che ne propone il movimento contabile." +
            UnregisteredKinds(side, from, to, folder);
  }
  if (!entering.empty()) {
    // A payment stands with its entry or not at all: the print waits for
    // the entry being made, which its day would otherwise shut out.
    text += std::string(waiting.empty() ? " nel" : "\rNel") +
            " periodo scelto il movimento contabile di questi pagamenti è in registrazione:" +
            shell::DocumentLines(entering, 20, "pagamenti") +
            "\rLa stampa si esegue dopo che ciascun movimento è stato salvato (F5) o abbandonato.";
  }
  return text;
}

}  // namespace registers
