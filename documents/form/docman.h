// GESTIONE: the document management command of the document form. It saves
// the document, asks what to do in the action dialog of the document's kind
// and carries the choice out on the open form: an order made a quote,
// cancelled or confirmed; a payment registered; the document converted into
// the next one of its chain (order into DDT or invoice, DDT into invoice, a
// document into its closing one). Printing goes to the document printer.
//
// Contract:
// - Runs on the form's logic, without widgets; the action dialog is asked
//   through `ActionDialogRunner` (the program shows the real dialogs; tests
//   answer from a script). A dialog the runner does not have ends the
//   command with a message that it is not available yet.
// - A save refused before the dialog is shown and stops the command.
// - A conversion whose goods check fails stops, also on a quote.
// - A payment chosen on a quote is registered once the quote is confirmed,
//   not dropped.
#ifndef ZUBO_DOCUMENTS_FORM_DOCMAN_H_
#define ZUBO_DOCUMENTS_FORM_DOCMAN_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/rows/pagfat.h"
#include "platform/db/write_watch.h"
#include "platform/rt/date.h"

namespace documents::form {

class MoviformLogic;

// The eleven values every action dialog is given.
struct ActionRequest {
  std::string side;
  std::string kind;
  std::string printer;   // the run's current printer (filled by the program)
  std::string causale;
  std::string state;
  rt::Date dpag;
  double total = 0;      // IMPORTO + IVA less the header discount
  std::string carrier;
  int fatel = 0;
  bool fatcomp = false;
  bool editable = true;
  // What some dialogs show beside: the header's DCAUSAL, NOME and NUMPROT.
  std::string dcausal;
  std::string nome;
  std::string numprot;
  // The document's receipts at the bank that `total` leaves out, one a
  // line; shown beside the payment's amount.
  std::string atBank;
};

// What an action dialog hands back.
struct ActionChoice {
  bool LDIALOGOK = false;
  int NGESTIONE = 0;
  bool LPAGA = false;
  rt::Date DPAGA;
  double NIMPOPAG = 0;
  bool LSTAMPA = false;
  std::string CPRINTER;
  std::string CNCOPIE;
  std::string CDCAUSALE;
  std::string CCAUSALE;
  bool LNOTOT = false;
  bool LDESEXT = false;
  bool LFCOMP = false;
  int NTLAB = 0;
  int NSTARTLAB = 0;
};

// Shows the action dialog named (GESTORDINI, GESTDDTFATTV ...) modally;
// nullopt when the program has no such dialog.
using ActionDialogRunner = std::function<std::optional<ActionChoice>(const std::string& dialog,
                                                                     const ActionRequest& request)>;

// What the command calls outside the form.
struct DocManEnv {
  ActionDialogRunner dialogs;
  JournalProposal journal;  // the journal entry of a payment (AutoC)
  // The print of the document (codes 1 and 5); empty: not available yet.
  std::function<void(MoviformLogic& form, const ActionChoice& choice)> print;
};

void GESTIONE(MoviformLogic& form, const DocManEnv& env);

// The conversion of the open document into the following one (codes 2, 3
// and 4 of the action dialogs). The message to show, "" when none.
// `dialogWrites`: what the action dialog wrote before (the transport data
// it stored), noted as the conversion's own, to go if it is given back.
std::string CONVERTI(MoviformLogic& form, const ActionChoice& choice,
                     const std::vector<db::RecordWrite>& dialogWrites = {});

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_DOCMAN_H_
