/*
 * Loads and stores the transport data of one document and maintains the shared list of package
 * appearances. LoadTransport returns the SPED record found for the document or builds defaults;
 * StoreTransport cleans the appearance, writes the record and, after a successful write, passes
 * the appearance on to the shared list. That list is a comma-separated INI value, which is why
 * CleanAppearance has to run before a text is compared or joined to it.
 */
#include "documents/lists/transport.h"

#include <QTime>
#include <algorithm>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"

namespace documents::lists {
namespace {

// Empty pieces are kept: "a,,b" gives three entries and an empty text gives one empty entry, so
// callers must expect blanks.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : text) {
    if (c == ',') {
      out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  out.push_back(piece);
  return out;
}

}  // namespace

LoadedTransport LoadTransport(std::string_view numprot, bool printByDefault, std::string_view defaultCarrier) {
  LoadedTransport out;
  SPED table;
  if (table.IsOpen()) {
    if (std::optional<TransportData> found = FindTransport(table, numprot)) {
      out.data = *found;
      out.found = true;
      // For an "IDEM" destination, address parts left in the record are dropped so that they are
      // not shown beside it.
      if (out.data.Idem()) {
        out.data.indirizzo.clear();
        out.data.cap.clear();
        out.data.citta.clear();
        out.data.prov.clear();
      }
      return out;
    }
  }
  // Reached both when no record is found and when the table cannot be opened; found stays false in
  // either case.
  out.data.destinat = std::string(kDestinationIdem);
  out.data.infot = printByDefault;
  if (printByDefault) {
    out.data.vettore = rt::RTrim(defaultCarrier);
    out.data.dataTra = shell::DEMODAY();
    out.data.oraTra = QTime::currentTime().toString("hh:mm").toStdString();
  }
  return out;
}

std::vector<std::string> CarrierNames() {
  std::vector<std::string> out = registry::BOXANAGRAFICA(registry::PickerMode::kCarriers);
  return out;
}

std::vector<std::string> Appearances() {
  const ini::IniFile shared(shell::Glob().SharedIni());
  return SplitList(shared.GetString("MagG", "AsColli"));
}

std::string CleanAppearance(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    // Characters are removed, not replaced by a space: "A,B" becomes "AB".
    if (c != ',' && c != '\r' && c != '\n') out += c;
  }
  return rt::AllTrim(out);
}

void RememberAppearance(std::string_view appearance) {
  const std::string clean = CleanAppearance(appearance);
  if (clean.empty()) return;
  std::vector<std::string> list = Appearances();
  // The match is exact, so the same word in another case counts as a new entry.
  if (std::find(list.begin(), list.end(), clean) != list.end()) return;
  std::string joined;
  for (const std::string& a : list) {
    // Leading blanks are skipped, so the first appearance stored in an empty list is written
    // without a comma before it.
    if (!joined.empty() || !a.empty()) joined += a + ",";
  }
  joined += clean;
  ini::IniFile shared(shell::Glob().SharedIni());
  shared.WriteString("MagG", "AsColli", joined);
}

bool StoreTransport(std::string_view numprot, const TransportData& data, bool editable) {
  SPED table;
  if (!table.IsOpen()) {
    shell::WARNING("I dati del trasporto non sono stati salvati: archivio non disponibile.");
    return false;
  }
  TransportData clean = data;
  clean.aspetto = CleanAppearance(data.aspetto);
  switch (WriteTransport(table, numprot, clean, editable)) {
    case TransportWrite::kWritten:
      if (clean.infot) RememberAppearance(clean.aspetto);
      return true;
    // This refusal gives no message; the user is told only of a locked record or a failed write.
    case TransportWrite::kNotAllowed:
      return false;
    case TransportWrite::kLocked:
      shell::WARNING("I dati del trasporto sono in uso da un altro operatore:\rnon sono stati salvati.");
      return false;
    case TransportWrite::kFailed:
      break;
  }
  shell::WARNING("I dati del trasporto non sono stati salvati.");
  return false;
}

}  // namespace documents::lists
