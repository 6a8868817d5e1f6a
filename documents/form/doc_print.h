// The print of the open document from "Gestione documento" (action codes 1
// and 5): the document saved first, printed or previewed through the
// document printer, or its rows' labels printed; a sales DDT, invoice or
// credit note issued (ST2 "P") and the form made read-only; an invoice's due
// dates worked out for the print; the exchange file of a document whose
// e-invoice channel is 99 written and attached; the attachment combo
// refreshed.
//
// Contract:
// - A save refused before the print is shown (by the save) and skips the
//   print; the exchange export and the attachment refresh still run.
// - A conversion's document whose final save would refuse it (what the
//   clerk can correct in the form) is neither printed nor exported: the
//   clerk is told and the form stays as it was, open to the correction.
//   One whose rows are still its sources' takes them as its own first, its
//   sources fulfilled as its final save fulfils them: it prints what it
//   will store.
// - A file written of the document (PDF, e-invoice, exchange file) is
//   told to the form: a conversion's document so printed is never given
//   back.
// - The issue takes the header's lock first; when it cannot, the user is
//   told, nothing is marked and nothing is printed.
// - The form's rows keep their order, scope and position across the print.
// - The exchange file holds the document's WUX records and is written whole
//   or not at all; only then is it attached and success reported.
// - Labels go to `labels`; while no label printer is installed the user is
//   told that label printing is not available and nothing is printed.
// - The other-movements dialog has no print or preview choice: its label
//   choices print labels, its data-exchange choice writes the movement's
//   WUX file into the export folder and sends it (exchange/wux_send.h);
//   neither issues the movement nor reaches the document printer.
#ifndef ZUBO_DOCUMENTS_FORM_DOC_PRINT_H_
#define ZUBO_DOCUMENTS_FORM_DOC_PRINT_H_

#include <functional>
#include <string>
#include <vector>

#include "documents/form/docman.h"
#include "documents/form/stampa_lab.h"
#include "documents/print/prdoc.h"

namespace documents::form {

struct DocPrintEnv {
  // The document printer; empty: PRDOC.
  std::function<std::vector<std::string>(std::vector<PrintDoc>& docs, MOVIDOC& headers, const PrintOptions& options,
                                         std::vector<std::string> attached)>
      prdoc;
  // The label printer: prints `entries` from `start` (1-based) on `printer`
  // as label type `type`. Empty while the labels' subsystem is not installed.
  std::function<void(const std::string& job, const std::string& printer, const std::vector<LabelRecord>& entries,
                     int type, int start)>
      labels;
  // Seconds since midnight for the file and job names; empty: the clock.
  std::function<long()> seconds;
};

void PrintDocument(MoviformLogic& form, const ActionChoice& choice, const DocPrintEnv& env);

// The copies text the printer is given: an empty, zero or negative count is one copy.
std::string CopiesText(const std::string& copies);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_DOC_PRINT_H_
