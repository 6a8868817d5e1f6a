// AUTODOC: the batch creation started from a document list: the subjects of
// the open documents the list shows, the option dialog, the run, and the
// hand-off of the new documents to their printing and to the document form.
//
// Contract:
// - Nothing is asked when the list offers nothing to close; an abandoned
//   dialog changes nothing.
// - The printing of the new documents and their opening for checking belong
//   to the document printer and the document form: the caller hands them in
//   (AutoDocHandOff); an empty hand-off prints and opens nothing.
// - With the entry proposals on, the new invoices and credit notes that wait
//   for their entry are named once the run's prints are done (OfferEntries).
// - The closing of other movements asks the movements' list's own dialog
//   (AskMovements); without it the run says so and does nothing.
#ifndef ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_
#define ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/payment_entry_date.h"
#include "documents/autodoc/autodoc_run.h"
#include "documents/autodoc/fatturazione.h"
#include "documents/store/calcg.h"
#include "platform/rt/date.h"

class QWidget;

namespace documents {

struct AutoDocHandOff {
  // Every new document, in creation order, with the run's print mode,
  // printer and copies.
  std::function<void(const AutoDocOutcome& outcome, const AutoDocOptions& options)> print;
  // Print mode 2: each new document opened in the form, after the lines'
  // locks are released.
  std::function<void(const AutoDocOutcome& outcome, const AutoDocOptions& options)> show;
  // With the entry proposals on: the journal entry of the new invoice or
  // credit note `header` stands on, proposed from its invoice total and its
  // VAT by code as the document form's save proposes it; returns once the
  // clerk saved the proposal or left it.
  std::function<void(QWidget* owner, const MOVIDOC& header, double total, const std::vector<SummaryGroup>& vat)>
      proposeEntry;
};

// Shows the option dialog; nullopt when abandoned. Tests answer for it.
using AskFatturazione = std::function<std::optional<FatturazioneChoice>(QWidget* owner, const FatturazioneArgs&)>;

// What the closing dialog of the other movements chose.
struct MovementsChoice {
  std::string subject;
  rt::Date from;
  rt::Date to;
  std::string causale;      // the closing document's causale
  std::string description;  // its description
};
// Shows the closing dialog over the subjects with open movements; nullopt
// when abandoned.
using AskMovements =
    std::function<std::optional<MovementsChoice>(QWidget* owner, const std::vector<std::string>& subjects)>;

// The run's options from a confirmed closing dialog of the other movements.
AutoDocOptions OptionsFromMovements(const MovementsChoice& choice);

// The run's options from a confirmed dialog of a document list.
AutoDocOptions OptionsFromChoice(const FatturazioneChoice& choice, char sourceKind, char side);

// The new documents of `outcome` that wait for their entry (WaitsForEntry),
// named to the clerk. Each is then proposed its entry in turn (proposeEntry),
// after the check of the day the books are printed to that the document
// form's save makes (its registration date moved to the first day after the
// print on the clerk's Yes, its own date kept); the next comes once the
// entry is saved. A proposal left unsaved, or a No to the check, leaves that
// document and the rest for later, and the clerk is told which and how they
// enter the books. When the run shows its documents in their forms (print
// mode 2), or no proposal can be opened, the clerk is told of them all: the
// form's save proposes each entry. No entry is written but by its proposal.
void OfferEntries(QWidget* owner, const AutoDocOutcome& outcome, const AutoDocHandOff& handOff);

// The entry proposal of the stored invoice or credit note `h` stands on,
// made ready: its registration day agreed with the books printed
// definitively (moved into the document, under its lock, when the clerk
// accepts a later day) and its VAT by code from its stored rows. nullopt
// when no entry is to be proposed now: the clerk declined (told how the
// document enters the books later unless `declined` leaves that to the
// caller) or was told why. Leaves `h` on the document.
std::optional<std::vector<SummaryGroup>> StoredEntryProposal(MOVIDOC& h, accounts::DeclinedTold declined);

// `sourceKind` 'O' or 'D' (the list's tab) with `side` 'V' or 'A'; 'A' for
// the other movements. The outcome of the run, nullopt when none ran.
std::optional<AutoDocOutcome> AUTODOC(QWidget* listWindow, MOVIDOC& headers, char sourceKind, char side,
                                      const AutoDocHandOff& handOff = {}, const AskFatturazione& ask = {},
                                      const AskMovements& askMovements = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_
