// EXPORWUX in its write mode: the WUX exchange file of counter sales (kind
// "C"), agenda entries (kind "T") or one document (kind "M"): identifier, header, the "M00" record, its "PA0" record for a
// public-administration document, its "D00" lines, then every registry
// entry, item, VAT code and payment term they refer to, and the trailer.
//
// Contract:
// - The bytes are Windows-1252, each record ended by CR LF, in the layout of
//   wux_format.h; nothing is quoted and no value shifts a column.
// - The lines are the GIORMAG rows whose slot of the document's kind
//   (APROT, OPROT, DPROT, FPROT, NPROT) holds its protocol.
// - WriteWuxFile writes a file's bytes into the export folder under NOMFILE
//   and returns its path; "" with the reason shown when it could not (no
//   export folder, the file not created). A file is never left half
//   written. WriteWuxDocument does the same with a document's file ("" also
//   when there is no such document).
#ifndef ZUBO_EXCHANGE_WUX_WRITER_H_
#define ZUBO_EXCHANGE_WUX_WRITER_H_

#include <string>
#include <string_view>

namespace data {
class DataTable;
}

namespace exchange {

// The sending company of the header record.
struct WuxSender {
  std::string name, site, vatId, cfu, via, cap, citta, prov, tel, mail;
};
WuxSender SenderFromSettings();

// The file of the document on which `movidoc` stands (a MOVIDOC table);
// its lines and references are read from the tables of the same folder.
std::string WuxDocumentBytes(const WuxSender& sender, data::DataTable& movidoc);

// A file of kind "C" (VCORRISP rows, "C00"), "T" (TODO rows, "T00") or
// "G" (GIACM rows, "G00"): the
// rows of `rows` from its current one to its end (the caller sets the
// order, scope or filter), then the registry entries, items, VAT codes and
// payment terms they refer to.
std::string WuxRowsBytes(const WuxSender& sender, std::string_view kind, data::DataTable& rows);

// `bytes` written as a new file of the export folder.
std::string WriteWuxFile(const std::string& bytes);

// The file of the document whose NUMPROT is `numprot` (as stored) in the
// working year, written as a new file of the export folder.
std::string WriteWuxDocument(std::string_view numprot);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_WUX_WRITER_H_
