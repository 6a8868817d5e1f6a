/*
 * Lists the documents and payments whose journal entry is still to be written, worded for the
 * clerk. Both list functions open a MOVIDOC of their own and walk it in CDATA order, one causale
 * and date range at a time, so a header the caller is using keeps its position. Documents are
 * judged by WaitsForEntry, which depends on the autoC setting; payments are judged by their blank
 * PNOTA and by the mark of an open proposal.
 */
#include "documents/store/entry_waiting.h"

#include <cmath>

#include "base/globals.h"
#include "documents/store/kinds.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/book_hold.h"

namespace documents {

bool WaitsForEntry(const MOVIDOC& h) {
  const std::string causale = h.CAUSALE();
  const char kind = CausaleKind(causale);
  return shell::Glob().settings.autoC && IsDocumentCausale(causale) && (kind == 'F' || kind == 'N') &&
         rt::AllTrim(h.PNOTA()).empty() && h.IMPORTO() > 0;
}

std::string WaitingDocumentText(const MOVIDOC& h) {
  const std::string kind = CausaleKind(h.CAUSALE()) == 'N' ? "Nota di credito" : "Fattura";
  const std::string number = ShownDocNumber(h.NUMDOC(), h.SEZ());
  return kind + " n° " + (number.empty() ? std::string("(senza numero)") : number) + " del " +
         rt::DTOC(h.DATADOC()) + " - " + rt::RTrim(h.NOME());
}

std::vector<std::string> DocumentsWaitingForEntry(char side, const rt::Date& from, const rt::Date& to,
                                                  const std::string& folder, std::string_view only) {
  std::vector<std::string> out;
  // With the setting off WaitsForEntry would refuse every record, so the table is not even opened.
  if (!shell::Glob().settings.autoC) return out;
  MOVIDOC h(folder, true, true);
  if (!h.IsOpen()) return out;
  h.SetOrder("CDATA");
  for (const char s : {'V', 'A'}) {
    if (side != ' ' && side != s) continue;
    for (const char kind : {'F', 'N'}) {
      const std::string causale = std::string("B") + s + kind;
      // `only` is compared with the four causali built here, so another value, such as "BVD",
      // gives an empty list.
      if (!only.empty() && causale != only) continue;
      // The bounds are the causale followed by the date as DTOS writes it: January 2024 for "BVF"
      // runs from BVF20240101 to BVF20240131, both days included.
      h.OrderScope(db::DbServer::kTop, db::Value(causale + rt::DTOS(from)));
      h.OrderScope(db::DbServer::kBottom, db::Value(causale + rt::DTOS(to)));
      for (h.GoTop(); !h.Eof(); h.Skip()) {
        if (WaitsForEntry(h)) out.push_back(WaitingDocumentText(h));
      }
    }
  }
  h.ClearScope();
  return out;
}

std::vector<std::string> PaymentsWhoseEntryIsOpen(char side, const rt::Date& from, const rt::Date& to,
                                                  const std::string& folder) {
  std::vector<std::string> out;
  MOVIDOC h(folder, true, true);
  if (!h.IsOpen()) return out;
  h.SetOrder("CDATA");
  for (const char s : {'V', 'A'}) {
    if (side != ' ' && side != s) continue;
    // Payments on orders and DDT are walked too, a wider set than IsPaymentCausale accepts.
    for (const char kind : {'F', 'N', 'O', 'D'}) {
      const std::string causale = std::string("P") + s + kind;
      h.OrderScope(db::DbServer::kTop, db::Value(causale + rt::DTOS(from)));
      h.OrderScope(db::DbServer::kBottom, db::Value(causale + rt::DTOS(to)));
      for (h.GoTop(); !h.Eof(); h.Skip()) {
        // PNOTA is tested first, so a payment already entered needs no look at its mark.
        if (!rt::AllTrim(h.PNOTA()).empty()) continue;
        const settings::EntryProposalMark::Where where = settings::EntryProposalMark::Of(h.Folder(), h.RecNo());
        if (where == settings::EntryProposalMark::Where::kNowhere) continue;
        const std::string number = ShownDocNumber(h.NUMDOC(), h.SEZ());
        // The amount is shown without its sign. DATADOC goes with the number and DATAPROT with the
        // amount; a blank number drops out together with its "n°".
        out.push_back(rt::RTrim(h.DCAUSAL()) + (number.empty() ? "" : " n° " + number) + " del " +
                      rt::DTOC(h.DATADOC()) + " - " + rt::RTrim(h.NOME()) + ", € " +
                      rt::FormatItalian(std::fabs(h.IMPORTO()), 2, true) + " del " + rt::DTOC(h.DATAPROT()) + ": " +
                      (where == settings::EntryProposalMark::Where::kHere ? "aperto su questa postazione"
                                                                          : "aperto su un'altra postazione"));
      }
    }
  }
  h.ClearScope();
  return out;
}

}  // namespace documents
