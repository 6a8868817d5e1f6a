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
// - The closing of other movements asks the movements' list's own dialog
//   (AskMovements); without it the run says so and does nothing.
#ifndef ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_
#define ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/autodoc/autodoc_run.h"
#include "documents/autodoc/fatturazione.h"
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

// `sourceKind` 'O' or 'D' (the list's tab) with `side` 'V' or 'A'; 'A' for
// the other movements. The outcome of the run, nullopt when none ran.
std::optional<AutoDocOutcome> AUTODOC(QWidget* listWindow, MOVIDOC& headers, char sourceKind, char side,
                                      const AutoDocHandOff& handOff = {}, const AskFatturazione& ask = {},
                                      const AskMovements& askMovements = {});

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_AUTODOC_H_
