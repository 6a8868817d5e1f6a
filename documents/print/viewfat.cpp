/*
 * Turns a received e-invoice into a one-page PDF and opens it. The chosen path goes to the invoice
 * reader, whose VAT gaps are split into those a rounding explains, which become lines on the page,
 * and the rest, which raise one warning. The transmission data is copied into a plain struct, laid
 * out as name and value rows and drawn through the report runner. An empty file name travelling
 * back up means there is nothing to show.
 */
#include "documents/print/viewfat.h"

#include <optional>

#include "base/globals.h"
#include "base/msgbox.h"
#include "einvoice/impoxml.h"
#include "pdf/mdpdf.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {

// An empty name marks a layout row: with a value it puts a group title in the second column, with
// none it leaves a blank line.
std::array<std::pair<std::string, std::string>, 12> TransmissionRows(const TransmissionData& d) {
  return {{{"", "IdTrasmittente"},
           {"IdPaese", d.idPaese},
           {"IdCodice", d.idCodice},
           {"", ""},
           {"ProgressivoInvio", d.progressivoInvio},
           {"FormatoTrasmissione", d.formatoTrasmissione},
           {"CodiceDestinatario", d.codiceDestinatario},
           {"", "ContattiTrasmittente"},
           {"Telefono", d.telefono},
           {"Email", d.email},
           {"", ""},
           {"PECDestinatario", d.pecDestinatario}}};
}

bool DrawReceivedView(const std::string& file, const TransmissionData& data, bool present,
                      const std::vector<std::string>& roundings) {
  pdf::MDPDF report(std::nullopt, std::nullopt, shell::Glob().installFolder);
  // The runner's result is the function's result, so drawing and Output both belong inside the
  // callback, which borrows the arguments by reference.
  return pdf::RunReport(report, file, [&] {
    report.Open();
    report.AddPage();
    report.SetFont("Times", "B", 10);
    report.Cell(40, 5, "DatiTrasmissione", 0, 1, "", 0);
    report.SetFont("Times", "", 10);
    if (present) {
      for (const auto& [name, value] : TransmissionRows(data)) {
        // The fifth argument, 0 here and 1 on the next call, keeps the value beside its name and
        // then moves to a new line.
        report.Cell(40, 5, name, 0, 0, "", 0);
        report.Cell(40, 5, value, 0, 1, "", 0);
      }
    }
    if (!roundings.empty()) {
      report.Cell(40, 5, "", 0, 1, "", 0);
      report.SetFont("Times", "B", 10);
      report.Cell(40, 5, "Arrotondamento", 0, 1, "", 0);
      report.SetFont("Times", "", 10);
      for (const std::string& line : roundings) report.Cell(120, 5, line, 0, 1, "", 0);
    }
    report.Output(file);
  });
}

std::string XML2PDF(const std::string& path) {
  const einvoice::ReceivedInvoice reading = einvoice::IMPOXML(path);
  if (!reading.found) return "";
  // A gap its Arrotondamento explains (a supplier's rounding, the share of
  // a document discount) is shown as a line; the clerk is warned only where
  // the figures disagree beyond it: the summary's totals are the ones that
  // count.
  std::vector<einvoice::ReceivedGap> unexplained;
  std::vector<std::string> roundings;
  for (const einvoice::ReceivedGap& g : reading.gaps) {
    if (rt::Round(g.summary - g.rounding - g.lines, 2) == 0) {
      roundings.push_back("Aliquota " + rt::FormatItalian(g.rate, 2, false) + (g.nature.empty() ? "" : " " + g.nature) +
                          ": righe " + rt::FormatItalian(g.lines, 2, true) + ", arrotondamento " +
                          rt::FormatItalian(g.rounding, 2, true) + ", riepilogo " +
                          rt::FormatItalian(g.summary, 2, true));
    } else {
      unexplained.push_back(g);
    }
  }
  if (!unexplained.empty())
    shell::WARNING("Il riepilogo IVA della fattura non corrisponde alla somma delle righe:\r" +
                   einvoice::GapsText(unexplained) + "\rVale il riepilogo.");
  TransmissionData data;
  if (const auto& t = reading.transmission) {
    // Filled by position: the order must follow the struct's declaration, and since all eight
    // members are strings a swap would still compile.
    data = {t->idPaese,          t->idCodice, t->progressivoInvio, t->formatoTrasmissione,
            t->codiceDestinatario, t->telefono, t->email,            t->pecDestinatario};
  }
  // No separator is added, so the folder must end with one. The name is fixed, so each new page
  // replaces the last.
  const std::string file = shell::Glob().programFolder + "ViewFat.pdf";
  return DrawReceivedView(file, data, reading.transmission.has_value(), roundings) ? file : "";
}

void ViewReceivedInvoice() {
  const std::optional<std::string> path =
      rt::Messages().ChooseOpenFile("Visualizza fattura elettronica ricevuta", "", "*.xml*");
  if (!path || path->empty()) return;
  const std::string page = XML2PDF(*path);
  if (!page.empty()) pdf::PROPFILE({page}, "", 1, false, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
}

}  // namespace documents
