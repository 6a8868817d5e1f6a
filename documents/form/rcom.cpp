/*
 * Takes item codes and quantities from a received file and hands them to the caller's save
 * function. RCOM passes the terminal settings to the dialog, gets back a file path, has the whole
 * file parsed and saves only when no line was rejected. Its result is the message to show, empty
 * on success.
 */
#include "documents/form/rcom.h"

#include <fstream>

#include "base/fileini.h"
#include "base/globals.h"
#include "items/core/itcode.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents::form {

namespace {

constexpr char kNothing[] = "Nessun dato è stato ricevuto !";

// The leading numeric part of a text ("3 pz" reads 3); nullopt when it does
// not begin with a number.
std::optional<double> LeadingNumber(std::string_view text) {
  const std::string t = rt::AllTrim(text);
  size_t n = 0;
  if (n < t.size() && (t[n] == '-' || t[n] == '+')) ++n;
  const size_t digits = n;
  while (n < t.size() && (std::isdigit(static_cast<unsigned char>(t[n])) || t[n] == '.' || t[n] == ',')) ++n;
  // A sign with nothing numeric after it is no number: "-" gives nullopt, "-3 pz" gives -3.
  if (n == digits) return std::nullopt;
  return rt::ValItalian(t.substr(0, n));
}

}  // namespace

TerminalFile IMPOF_CODQ(std::istream& in) {
  TerminalFile out;
  const size_t width = static_cast<size_t>(shell::Glob().settings.nbCod);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted before they are skipped, so the number in a message matches the line
    // in the file.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    line.erase(0, line.find_first_not_of('\r'));
    if (rt::AllTrim(line).empty()) continue;
    const auto bad = [&](const char* reason) { out.bad.push_back("riga " + std::to_string(number) + ": " + reason); };
    const size_t sep = line.find(';');
    if (sep == std::string::npos) {
      bad("manca il separatore \";\"");
      continue;
    }
    if (line.find(';', sep + 1) != std::string::npos) {
      bad("più di un separatore \";\"");
      continue;
    }
    std::string code = rt::AllTrim(line.substr(0, sep));
    if (code.empty()) {
      bad("codice mancante");
      continue;
    }
    const std::optional<double> qty = LeadingNumber(line.substr(sep + 1));
    if (!qty) {
      bad("quantità non numerica");
      continue;
    }
    // The cut comes before the search for an equal code, so codes that differ only beyond the
    // configured width are added together. "7;2" and "7;3" give one reading of 5, at the place of
    // the first.
    code = rt::SubStr(code, 1, static_cast<long>(width));
    auto same = std::find_if(out.readings.begin(), out.readings.end(),
                             [&](const TerminalReading& r) { return r.code == code; });
    if (same != out.readings.end()) {
      same->quantity += *qty;
    } else {
      out.readings.push_back({code, *qty});
    }
  }
  return out;
}

TerminalSettings ReadTerminalSettings() {
  const shell::FILEINI ini(shell::Glob().LocalIni());
  TerminalSettings s;
  s.port = rt::AllTrim(ini.GETSTRING("Term", "ComT"));
  s.carriageReturn = ini.GETSTRING("Term", "00") == "S";
  s.connect = ini.GETSTRING("Term", "10");
  s.read = ini.GETSTRING("Term", "50");
  s.end = ini.GETSTRING("Term", "90");
  return s;
}

std::string RCOM(const TerminalDialog& dialog, const ReadingSave& save) {
  if (!dialog) return kNothing;
  const std::string path = dialog(ReadTerminalSettings());
  if (path.empty()) return kNothing;
  // Binary mode leaves carriage returns in the data; IMPOF_CODQ strips them itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "Impossibile aprire il file: " + path + "!";
  const TerminalFile file = IMPOF_CODQ(in);
  // One bad line stops the whole import before anything is saved, and the message lists each
  // rejected line with its reason.
  if (!file.bad.empty()) {
    std::string text = "Il file ricevuto contiene righe non valide, nessun dato è stato importato:";
    for (const std::string& b : file.bad) text += "\r" + b;
    return text;
  }
  if (file.readings.empty()) return kNothing;
  for (const TerminalReading& r : file.readings) {
    // The first failed save ends the loop; readings before it have already been passed on.
    if (!save(items::ITCODE(r.code), r.quantity)) return "Errore durante il salvataggio dati !";
  }
  return {};
}

}  // namespace documents::form
