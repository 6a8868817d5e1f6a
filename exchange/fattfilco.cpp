/*
 * Turns one sales document into fixed-width text records. WriteFilconadFile calls FATTFILCO, which
 * copies the fields it needs from the two work tables into plain structures; FilconadBytes then
 * walks the lines, starts a new "01" record when the DDT changes and converts each finished record
 * to Windows-1252. Columns are laid out by character count before that conversion, in which one
 * character becomes one byte, so the widths hold in the file.
 */
#include "exchange/fattfilco.h"

#include <cstdio>
#include <fstream>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace exchange {
namespace {

// A field that holds no date gives the empty date, which D6TRIM writes as six blanks.
rt::Date DateField(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

// The year is dropped from the number: "125/2022" becomes "125", set right in 6 columns. A number
// without "/" is taken whole.
std::string HeaderRecord(const FilconadHeader& h, const FilconadLine& l, int counter, std::string_view kind) {
  const std::string number = rt::AllTrim(h.numDoc);
  const std::size_t slash = number.find('/');
  return "01" + NPTRIM0(counter, 5) + rt::PadL(slash == std::string::npos ? number : number.substr(0, slash), 6) +
         D6TRIM(h.dataDoc) + rt::PadL(rt::AllTrim(l.ddtNum), 6) + D6TRIM(l.ddtData) + rt::PadL(rt::RTrim(h.nm), 15) +
         rt::Space(31) + rt::PadL(rt::RTrim(h.codPa), 15) + " " + rt::PadR(kind, 1) + "EUR" + rt::Space(47);
}

// A code starting with "-" and an empty one both give 15 blanks. Quantity has two implied
// decimals, price and amount three: 2.5 at 1.234 gives 0000250, 000001234 and 000003085. The
// amount is rounded once, from the unrounded product.
std::string LineRecord(const FilconadLine& l, int counter) {
  const std::string code = l.codice.starts_with("-") ? rt::Space(15) : "   " + rt::PadR(l.codice, 12);
  return "02" + NPTRIM0(counter, 5) + code + rt::PadL(rt::RTrim(l.descriz), 30) + rt::PadR(l.unita, 2) +
         NPTRIM0(l.qta * 100, 7) + NPTRIM0(l.prezzo * 1000, 9) + NPTRIM0(l.qta * l.prezzo * 1000, 9) + "0000" + " " +
         rt::PadL(rt::FormatFixed(rt::Round(l.aliIva, 0), 0), 2) + " 1" + rt::Space(40);
}

}  // namespace

std::string NPTRIM0(double value, int width) { return rt::PadL(rt::FormatFixed(rt::Round(value, 0), 0), width, "0"); }

std::string D6TRIM(const rt::Date& date) { return date.IsEmpty() ? rt::Space(6) : rt::DTOS(date).substr(2); }

std::string FilconadBytes(const FilconadHeader& header, const std::vector<FilconadLine>& lines, std::string_view kind) {
  std::string out;
  std::string lastDoc, lastDdt;
  bool first = true;
  int counter = 0;
  for (const FilconadLine& l : lines) {
    // `first` is needed because an empty number and DDT would equal the initial values and the
    // opening record would be skipped. A line is compared with the one before it, so rows of D1,
    // D2, D1 give three "01" records.
    if (first || header.numDoc != lastDoc || l.ddtNum != lastDdt) {
      // The header does not change during the loop, so the counter stays at 1 for the later DDTs.
      if (first || header.numDoc != lastDoc) {
        ++counter;
        lastDoc = header.numDoc;
      }
      first = false;
      lastDdt = l.ddtNum;
      out += rt::Utf8ToCp1252(HeaderRecord(header, l, counter, kind)) + "\r\n";
    }
    out += rt::Utf8ToCp1252(LineRecord(l, counter)) + "\r\n";
  }
  return out;
}

std::string FATTFILCO(data::DataTable& sFatt, data::DataTable& sFattC, std::string_view kind) {
  const FilconadHeader header{sFatt.Text("NUMDOC"), DateField(sFatt, "DATADOC"), sFatt.Text("NM"),
                              sFatt.Text("CODPA")};
  std::vector<FilconadLine> lines;
  // Moves the cursor of S_FATT_C and leaves it past the last record.
  for (sFattC.GoTop(); !sFattC.Eof(); sFattC.Skip(1)) {
    lines.push_back({sFattC.Text("DDT_NUM"), DateField(sFattC, "DDT_DATA"), sFattC.Text("CODICE"),
                     sFattC.Text("DESCRIZ"), sFattC.Text("UNITA"), sFattC.Num("QTA"), sFattC.Num("PREZZO"),
                     sFattC.Num("ALI_IVA")});
  }
  return FilconadBytes(header, lines, kind);
}

std::string WriteFilconadFile(data::DataTable& sFatt, data::DataTable& sFattC) {
  const std::string folder = shell::ExportFolderFrom(shell::Glob().settings.expDat);
  const std::string path = folder + "wuxfc" + rt::DTOS(rt::Date::Today()) + std::to_string(rt::SecondsNow()) + ".txt";
  const std::string bytes = FATTFILCO(sFatt, sFattC);
  if (!folder.empty()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the test
    // below and the partial file is removed.
    out.close();
    if (out) return path;
    std::remove(path.c_str());
  }
  shell::ERROR("Impossibile creare il file di esportazione !");
  return "";
}

}  // namespace exchange
