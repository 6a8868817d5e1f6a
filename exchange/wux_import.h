// EXPORWUX in its read mode: a WUX exchange file taken into the working
// year as this company's own mirrored documents (a sale arrives as a
// purchase), with the registry entries, items, VAT codes and payment terms
// that are missing.
//
// Contract:
// - The whole file is checked before anything is stored: the identifier
//   line, the header, the trailer (a file without it is incomplete), every
//   record's code, field count and values. When a line is wrong nothing is
//   stored and the message lists the bad lines (number and reason).
// - A file written by this company (the sender's name begins with ours) is
//   refused. Files of kind "M", "C" and "T" are read; a file of kind "G"
//   (counts for the inventory check) stores nothing and asks for the check
//   window; any other kind stores nothing.
// - Counter sales ("C00") of the working year are taken in whole, each
//   with a new sale number (counter "17"), unless a sale of the same date,
//   time, site and seller is present. An agenda entry ("T00") already
//   present (date, time, action, subject, category) is not added again; an
//   open one ("A") arriving done ("X") is marked done. A stock count
//   ("G00") is added when its item has none at that site.
// - A document already present (same mirrored kind, party, number and
//   date) is skipped with its lines and references, so a file read twice
//   stores its documents once. A reference row already present is left
//   unchanged.
// - A document taken in gets a new protocol (counter "1"), today as its
//   protocol date, the mirrored kind and state; its lines get the new
//   protocol in the slot of that kind.
// - The result message is the system's own: "Importazione dati conclusa
//   correttamente.", "File errato o corrotto" (+ the bad lines), "Non è
//   possibile reimportare dati esportati !", or the table that refused a
//   write.
#ifndef ZUBO_EXCHANGE_WUX_IMPORT_H_
#define ZUBO_EXCHANGE_WUX_IMPORT_H_

#include <string>
#include <string_view>

namespace exchange {

struct WuxImportResult {
  bool ok = false;      // the file was read (also when it held nothing new)
  std::string message;  // what to show
  int documents = 0;    // documents taken in
  int lines = 0;
  int references = 0;   // registry, item, VAT and payment rows added
  bool inventoryCheck = false;  // a file of kind "G": the inventory check window opens after it
  int saleLines = 0;    // counter-sale lines taken in
  int agenda = 0;       // agenda entries added or marked done
  int counts = 0;       // stock-count rows added
};

// Reads the bytes (Windows-1252) of a file into the working year's tables.
WuxImportResult ImportWux(std::string_view bytes);

// The same on a file; a file that cannot be opened gives ok false and no
// message.
WuxImportResult ImportWuxFile(const std::string& path);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_WUX_IMPORT_H_
