#include "documents/print/viewfat.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "einvoice/impoxml.h"
#include "pdf/mdpdf.h"
#include "pdf/propfile.h"

namespace documents {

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

bool DrawReceivedView(const std::string& file, const TransmissionData& data, bool present) {
  pdf::MDPDF report(std::nullopt, std::nullopt, shell::Glob().installFolder);
  return pdf::RunReport(report, file, [&] {
    report.Open();
    report.AddPage();
    report.SetFont("Times", "B", 10);
    report.Cell(40, 5, "DatiTrasmissione", 0, 1, "", 0);
    report.SetFont("Times", "", 10);
    if (present) {
      for (const auto& [name, value] : TransmissionRows(data)) {
        report.Cell(40, 5, name, 0, 0, "", 0);
        report.Cell(40, 5, value, 0, 1, "", 0);
      }
    }
    report.Output(file);
  });
}

std::string XML2PDF(const std::string& path) {
  const einvoice::ReceivedInvoice reading = einvoice::IMPOXML(path);
  if (!reading.found) return "";
  // The clerk looking at a received invoice is told where its figures
  // disagree: the summary's totals are the ones that count.
  if (!reading.gaps.empty())
    shell::WARNING("Il riepilogo IVA della fattura non corrisponde alla somma delle righe:\r" +
                   einvoice::GapsText(reading) + "\rVale il riepilogo.");
  TransmissionData data;
  if (const auto& t = reading.transmission) {
    data = {t->idPaese,          t->idCodice, t->progressivoInvio, t->formatoTrasmissione,
            t->codiceDestinatario, t->telefono, t->email,            t->pecDestinatario};
  }
  const std::string file = shell::Glob().programFolder + "ViewFat.pdf";
  return DrawReceivedView(file, data, reading.transmission.has_value()) ? file : "";
}

}  // namespace documents
