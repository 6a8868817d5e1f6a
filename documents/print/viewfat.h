// VIEWFAT and XML2PDF: the transmission data of a received e-invoice on one
// page ("ViewFat.pdf" of the program folder), title and twelve rows.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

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
// `roundings`: one line per rate whose summary differs from its lines by
// its Arrotondamento, drawn after the transmission data.
bool DrawReceivedView(const std::string& file, const TransmissionData& data, bool present,
                      const std::vector<std::string>& roundings = {});

// Reads the received invoice `path` and draws its page: the full name of
// "ViewFat.pdf", or "" when the file holds no e-invoice (the reader told
// the user; an earlier page stays as it was) or the page was not written.
std::string XML2PDF(const std::string& path);

// The command that shows a received e-invoice: the clerk picks the file and
// its page opens in the viewer (PROPFILE). Nothing happens when no file is
// chosen; a file that holds no e-invoice is told by the reader.
void ViewReceivedInvoice();

}  // namespace documents
