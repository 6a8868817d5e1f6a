/*
 * Moves the company name and VAT number between the shared INI file and the globals, and checks
 * them as typed before they are stored. SaveCompanyIdentity runs CheckCompanyIdentity itself, and
 * both use StoredNumber, so the number that was checked is the number that is written. The globals
 * change only after both keys are written. CompanyIdentityMissing looks at the globals alone, so
 * it reflects the file only once LoadCompanyIdentity has run.
 */
#include "shell/company.h"

#include <algorithm>

#include "base/checkiva.h"
#include "base/fileini.h"
#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "platform/rt/text.h"

namespace shell {

namespace company_detail {

constexpr std::string_view kSection = "Azienda";
constexpr std::string_view kNameKey = "RagSoc";
constexpr std::string_view kVatKey = "PIva";

CompanyField Refuse(CompanyField field, std::string_view message) {
  ERROR(message);
  return field;
}

// Accepts only A to Z, so the text must be in capitals already. An empty string passes, which is
// why the caller tests the length as well.
bool Letters(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The number as stored: no blanks, letters in capitals, without the
// country prefix when it was typed in front of the number too ("IT" and
// "IT01234567897"): the prefix has its own box and is stored once.
std::string StoredNumber(std::string_view number, std::string_view prefix) {
  std::string out;
  for (const char c : rt::Upper(number)) {
    if (c != ' ') out += c;
  }
  // The prefix goes only when something follows it: "IT" typed alone stays "IT" and is left for
  // CHECKIVA to judge. The comparison needs a prefix already in capitals, as out is.
  if (!prefix.empty() && out.size() > prefix.size() && out.compare(0, prefix.size(), prefix) == 0) {
    out.erase(0, prefix.size());
  }
  return out;
}

}  // namespace company_detail

void LoadCompanyIdentity() {
  using namespace company_detail;
  Globals& g = Glob();
  const FILEINI ini(g.SharedIni());
  g.companyName = ini.GETSTRING(kSection, kNameKey);
  g.companyVat = ini.GETSTRING(kSection, kVatKey);
}

bool CompanyIdentityMissing() {
  const Globals& g = Glob();
  // A value made only of blanks counts as missing, and one missing value is enough.
  return rt::AllTrim(g.companyName).empty() || rt::AllTrim(g.companyVat).empty();
}

CompanyField CheckCompanyIdentity(std::string_view name, std::string_view country, std::string_view number) {
  using namespace company_detail;
  if (rt::AllTrim(name).empty()) return Refuse(CompanyField::kName, "Indicare la ragione sociale dell'azienda !");
  const std::string prefix = rt::Upper(rt::AllTrim(country));
  // "I" fails on the length and "1T" on the letters; " it " has become "IT" by now and passes.
  if (prefix.size() != 2 || !Letters(prefix)) {
    return Refuse(CompanyField::kCountry,
                  "Indicare il prefisso del paese della partita I.V.A.:\rdue lettere, per esempio IT.");
  }
  const std::string vat = StoredNumber(number, prefix);
  if (vat.empty()) return Refuse(CompanyField::kNumber, "Indicare la partita I.V.A. dell'azienda !");
  // CHECKIVA gets the number without its prefix, which goes in as the second argument.
  if (!CHECKIVA(vat, prefix)) {
    return Refuse(CompanyField::kNumber, "La partita I.V.A. " + prefix + " " + vat + " non è valida !");
  }
  return CompanyField::kNone;
}

CompanyField SaveCompanyIdentity(std::string_view name, std::string_view country, std::string_view number) {
  using namespace company_detail;
  const CompanyField refused = CheckCompanyIdentity(name, country, number);
  if (refused != CompanyField::kNone) return refused;
  Globals& g = Glob();
  const std::string storedName = rt::AllTrim(name);
  const std::string prefix = rt::Upper(rt::AllTrim(country));
  // "it" with "012 3456 7897" gives "IT01234567897"; "IT01234567897" in the number box gives the
  // same, since its prefix is dropped first.
  const std::string storedVat = prefix + StoredNumber(number, prefix);
  FILEINI ini(g.SharedIni());
  if (!ini.WRITESTRING(kSection, kNameKey, storedName) || !ini.WRITESTRING(kSection, kVatKey, storedVat)) {
    ERROR("Impossibile scrivere i dati dell'azienda nel file " + ini.Path() + "\r" + ini.Error());
    return CompanyField::kName;
  }
  g.companyName = storedName;
  g.companyVat = storedVat;
  LOGG("e", "Dati azienda: " + storedName + " - " + storedVat, g.dataFolder);
  return CompanyField::kNone;
}

}  // namespace shell
