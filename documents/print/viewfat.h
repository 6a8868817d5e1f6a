// VIEWFAT and XML2PDF: the transmission data of a received e-invoice on one
// page ("ViewFat.pdf" of the program folder), title and twelve rows.
#pragma once

#include <array>
#include <string>
#include <utility>

namespace documents {

// The transmission data as read from the file.
struct TransmissionData {
  std::string idPaese, idCodice, progressivoInvio, formatoTrasmissione, codiceDestinatario;
  std::string telefono, email, pecDestinatario;
};

// The twelve rows of the page, markers included.
std::array<std::pair<std::string, std::string>, 12> TransmissionRows(const TransmissionData& data);

// Draws the page into `file` (an older file of the name removed first);
// true when it was written. `present` false draws the title alone.
bool DrawReceivedView(const std::string& file, const TransmissionData& data, bool present);

}  // namespace documents
