// PRDOC: the document printer. Turns stored sales documents into their
// printed and exported forms: for each document it fills the print work
// tables, has the e-invoice XML (and the FilConad text) written when the
// document asks for them, has the invoice library draw the PDF, registers
// the files as attachments of the document, and prints or opens the PDF.
//
// Contract:
// - The PDF is written under a name made of a prefix and the document's
//   number cleaned for a file name (no folder, no "..", no separator); an
//   older file of that name is removed before drawing, so a failed drawing
//   leaves, attaches and prints nothing.
// - A file is registered as an attachment only after it was copied into the
//   year's attachment folder; a failed copy is reported.
// - Each document's kind is derived from its own causale when no kind is
//   given (a batch of invoices and credit notes draws each as it is).
// - The transmission number is written only under the header's lock. An
//   e-invoice whose file is already kept in the attachments under its
//   transmission number with other content is not written: the user is
//   told to give it a new number.
// - An empty or zero copies text prints one copy.
// - The lines are read from a table of the printer's own, so every caller's
//   print of a document is the same, whatever the caller's tables (a form's
//   rows repainted while the print runs) do meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/print/compila_result.h"
#include "tables/core/scadpag.h"

namespace documents {

class MOVIDOC;

// One document of a print run. The caller fills `recno` and `fatel`; PRDOC
// fills the rest for the caller's later use.
struct PrintDoc {
  uint32_t recno = 0;     // record number in MOVIDOC
  int fatel = 0;          // the document's FATEL
  std::string numprot{};    // NUMPROT
  std::string number{};     // the number as shown (ShownDocNumber)
  FillResult fill{};        // what the filling gave
  std::string title{};      // transport cause or order title
  std::string pdfFile{};    // the PDF written (full path), empty when none
};

// The e-invoice transmission-number question (the PROGPA dialog): given
// NPROGPA, NUMDOC, NOME and NUMPROT of the document, the number confirmed
// (trimmed and right-aligned in 5), or nullopt when cancelled.
using ProgressiveQuestion = std::function<std::optional<std::string>(const std::string&, const std::string&,
                                                                     const std::string&, const std::string&)>;

struct PrintOptions {
  std::string kind{};            // kind code ("1" invoice, "3" credit note, "6" DDT ...); "" derive per document
  bool noTotals = false;       // print without amounts
  bool extDesc = false;        // print the extended texts of the lines
  bool attachXml = false;      // kept for the callers: an XML copied into the attachments is always attached
  std::string orderTitle{};      // the order print's title ("Ordine", "Preventivo" ...)
  std::string prefix{};          // file-name prefix for kinds without a fixed one
  bool fromForm = false;       // called by the document form: the transmission number is asked
  ProgressiveQuestion askProgressive{};  // the question; empty: the PROGPA dialog
  int mode = 2;                // 0 files only, 1 print, 2 open, 3 print without XML, 4+ open only
  std::string printer{};         // a name of the printer list; "" the default printer
  std::string copies{};          // number of copies as text; "" or 0 is 1
};

// The payment schedule an e-invoice states for the stored header: a sales
// invoice's instalments of its payment term on what falls due
// (DueAmountsOf), the same whoever prints it; none for other documents.
std::vector<tables::Instalment> PrintedInstalments(const MOVIDOC& headers);

// Prints the documents in order; returns `attached` with the names of the
// files attached by this call added (each once).
std::vector<std::string> PRDOC(std::vector<PrintDoc>& docs, MOVIDOC& headers, const PrintOptions& options,
                               std::vector<std::string> attached = {});

}  // namespace documents
