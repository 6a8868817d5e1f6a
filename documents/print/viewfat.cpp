#include "documents/print/viewfat.h"

#include "pdf/mdpdf.h"
#include "pdf/propfile.h"
#include "shell/core/globals.h"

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

}  // namespace documents
