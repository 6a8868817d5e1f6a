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
// - The closing of other movements asks its own dialog of the movements'
//   list, which is not built: the run says so and does nothing.
#ifndef ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_
#define ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_

#include <functional>
#include <optional>

#include "documents/autodoc/autodoc_run.h"
#include "documents/autodoc/fatturazione.h"

class QWidget;

namespace documents {

struct AutoDocHandOff {
  // Every new document, in creation order, with the run's print mode,
  // printer and copies.
  std::function<void(const AutoDocOutcome& outcome, const AutoDocOptions& options)> print;
  // Print mode 2: each new document opened in the form, after the lines'
  // locks are released.
  std::function<void(const AutoDocOutcome& outcome, const AutoDocOptions& options)> show;
};

// Shows the option dialog; nullopt when abandoned. Tests answer for it.
using AskFatturazione = std::function<std::optional<FatturazioneChoice>(QWidget* owner, const FatturazioneArgs&)>;

// The run's options from a confirmed dialog of a document list.
AutoDocOptions OptionsFromChoice(const FatturazioneChoice& choice, char sourceKind, char side);

// `sourceKind` 'O' or 'D' (the list's tab) with `side` 'V' or 'A'; 'A' for
// the other movements. The outcome of the run, nullopt when none ran.
std::optional<AutoDocOutcome> AUTODOC(QWidget* listWindow, MOVIDOC& headers, char sourceKind, char side,
                                      const AutoDocHandOff& handOff = {}, const AskFatturazione& ask = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_
