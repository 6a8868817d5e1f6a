#include "registers/core/waiting_documents.h"

#include <vector>

#include "documents/store/entry_waiting.h"

namespace registers {

std::string WaitingDocumentsRefusal(Register reg, const rt::Date& from, const rt::Date& to,
                                    const std::string& folder) {
  const char side = reg == Register::kJournal ? ' ' : IsPurchases(reg) ? 'A' : 'V';
  const std::vector<std::string> waiting = documents::DocumentsWaitingForEntry(side, from, to, folder);
  if (waiting.empty()) return {};
  std::string text = "La stampa definitiva non è stata eseguita: nel periodo scelto questi documenti non sono "
                     "ancora registrati in Prima Nota:";
  for (const std::string& w : waiting) text += "\r- " + w;
  return text + "\rSi registrano aprendo ciascun documento e salvandolo (F5), che ne propone il movimento contabile.";
}

}  // namespace registers
