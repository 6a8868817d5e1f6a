// The automatic document creation run without its dialogs: selects the
// open documents of a subject and period on the list's header table, checks
// them, groups them and assembles one new document per group.
//
// Contract:
// - Every new document or none. Before the first write the run holds the
//   lock of every selected header, of every line of each, and of every
//   header of their old chains, and has taken every number the new
//   documents need; a lock refused, a destination that cannot be closed, a
//   line that would leave stock below zero, or a counter that gives no
//   number ends the run with nothing created, the numbers taken given back,
//   and the user told why, with the lists of the documents refused.
// - Orders closed by a run are fulfilled as the document form fulfils
//   them (stock and ordered or committed quantities of their items), for
//   all of them at once after every check and before the first document is
//   written; a refusal there creates nothing. DDT invoiced move no stock
//   again; documents made from other movements carry their stock marks for
//   the stock recomputation, which counts them.
// - The VAT-regime changes the user confirms in the check pass stay, as
//   confirmed, whatever the outcome.
// - The header table is the list's: its order and the top limit of its
//   scope are put back (both limits), its filter cleared, its notifications
//   resumed; every lock the run took is released at the end.
// - A write that fails after creation began stops the run; the outcome
//   lists the documents that stand and the user is told.
#ifndef ZUBO_DOCUMENTS_AUTODOC_AUTODOC_RUN_H_
#define ZUBO_DOCUMENTS_AUTODOC_AUTODOC_RUN_H_

#include "data/progwin.h"
#include "documents/autodoc/autodoc_types.h"
#include "documents/store/movidoc.h"

namespace documents {

// Runs steps from the preparation to the cleanup for the options given;
// `progress`, when given, follows the check pass and the creation, one step
// per source document.
AutoDocOutcome RunAutoDoc(MOVIDOC& headers, const AutoDocOptions& options, data::PROGWIN* progress = nullptr);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_AUTODOC_RUN_H_
