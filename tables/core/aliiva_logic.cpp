/*
 * Applies the rules for adding, reclassifying and deleting VAT codes, and finds the zero-rate
 * codes whose nature is absent or generic. A new entry passes CheckVatEntry twice, before the wait
 * for the table lock and again under it, and VatRefused turns a refusal into a message and a
 * VatSave value. Natures are chosen as whole lines of NATIVA and cut to their code by NatureCode
 * before they are stored. SetSubNature and DeleteVatCode act on the record the caller's table
 * stands on, while the two scans open a table object of their own and so leave the caller's
 * position alone.
 */
#include "tables/core/aliiva_logic.h"

#include <algorithm>
#include <optional>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/retry_clock.h"
#include "data/riposerv.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace tables {

const std::vector<std::string>& NATIVA() {
  // Built once, at the first call, so the returned reference stays valid for the life of the
  // program. SetSubNature compares whole lines, so a line has to come back exactly as it is here,
  // including the no-break space in N2.1.
  static const std::vector<std::string> kNatures{
      "N1 Escluso da IVA ex art. 15",
      "N2.1 Non soggette ad IVA ex art. da 7 a 7-\u00A0septies",
      "N2.2 Non soggette ad IVA,  altri casi",
      "N3.1 Non imponibile \u2013 esportazioni",
      "N3.2 Non imponibile \u2013 cessioni intracomunitarie",
      "N3.3 Non imponibile \u2013 cessioni verso San Marino",
      "N3.4 Non imponibile \u2013 operazioni assimilate alle cessioni all\u2019esportazione",
      "N3.5 Non imponibile \u2013 a seguito di dichiarazioni d\u2019intento",
      "N3.6 Non imponibile \u2013 altre operazioni che non concorrono alla formazione del plafond",
      "N4 Esente da IVA",
      "N5 Regime del margine / IVA non esposta in fattura",
      "N6.1 Inversione contabile \u2013 cessione di rottami e altri materiali di recupero",
      "N6.2 Inversione contabile \u2013 cessione di oro e argento puro",
      "N6.3 Inversione contabile \u2013 subappalto nel settore edile",
      "N6.4 Inversione contabile \u2013 cessione di fabbricati",
      "N6.5 Inversione contabile \u2013 cessione di telefoni cellulari",
      "N6.6 Inversione contabile \u2013 cessione di prodotti elettronici",
      "N6.7 Inversione contabile \u2013 prestazioni comparto edile e settori connessi",
      "N6.8 Inversione contabile \u2013 operazioni settore energetico",
      "N6.9 Inversione contabile \u2013 altri casi",
      "N7 IVA assolta in altro stato UE",
  };
  return kNatures;
}

std::string NATURIVA(std::string_view nat, const std::vector<std::string>& natures) {
  const std::string code = rt::AllTrim(nat);
  if (code.empty()) return {};
  for (const std::string& line : natures) {
    // The whole code is compared, not a prefix: "N3" differs from the "N3.1" cut out of its line,
    // so it falls through to the return of the code as stored.
    if (NatureCode(line) == code) return line;
  }
  return code;
}

bool GenericNature(std::string_view nat) {
  const std::string code = rt::AllTrim(nat);
  return code == "N2" || code == "N3" || code == "N6";
}

std::vector<std::string> SubNatures(std::string_view nat) {
  std::vector<std::string> lines;
  if (!GenericNature(nat)) return lines;
  // With the dot added, "N6" becomes "N6." and picks the nine lines N6.1 to N6.9, in list order.
  const std::string group = rt::AllTrim(nat) + ".";
  for (const std::string& line : NATIVA())
    if (line.starts_with(group)) lines.push_back(line);
  return lines;
}

bool SetSubNature(IVA& iva, std::string_view natureLine) {
  if (iva.Eof()) return false;
  const std::vector<std::string> allowed = SubNatures(iva.NAT());
  // A code that already took a sub-nature ends here too: "N3.2" is not generic, so it has no lines
  // to choose from.
  if (allowed.empty()) {
    shell::ERROR("La natura del codice I.V.A. " + rt::AllTrim(iva.COD_IVA()) + " non è generica.");
    return false;
  }
  // The full text of the line must match; the bare code "N3.2" is refused.
  if (std::find(allowed.begin(), allowed.end(), natureLine) == allowed.end()) {
    shell::ERROR("Scegliere una sotto-natura di " + rt::AllTrim(iva.NAT()) + " per il codice I.V.A. " +
                 rt::AllTrim(iva.COD_IVA()) + " !");
    return false;
  }
  const std::string nat = NatureCode(natureLine);
  const data::WriteResult written = data::UpdateRecord(iva, [&](db::DbServer&) { return iva.NAT(nat); });
  if (written == data::WriteResult::kWritten) return true;
  shell::WARNING(data::InUseMessage("Il codice I.V.A. è utilizzato da un altro operatore !\rRiprovare più tardi.",
                                    iva));
  return false;
}

std::string NatureCode(std::string_view line) {
  const size_t blank = line.find(' ');
  return std::string(blank == std::string_view::npos ? line : line.substr(0, blank));
}

std::optional<double> ParseRate(std::string_view text) {
  // An Italian keyboard types the decimal comma.
  std::string typed = rt::AllTrim(text);
  std::replace(typed.begin(), typed.end(), ',', '.');
  const std::optional<double> rate = rt::ParseNumber(typed);
  // The upper limit is tested after rounding and the lower one before: "99,995" rounds to 100 and
  // is refused, "-0,001" is refused although it would round to zero, and "0,004" is accepted as 0.
  if (!rate || *rate < 0 || rt::Round(*rate, 2) > 99.99) return std::nullopt;
  return rt::Round(*rate, 2);
}

// The first failing check decides the refusal: empty boxes, then the code, then the description,
// and the rate last. Leading blanks are dropped before comparing, so " 22" collides with a stored
// "22".
std::optional<data::Refusal> CheckVatEntry(IVA& iva, const VatEntry& entry) {
  const std::string code = rt::LTrim(entry.code);
  const std::string description = rt::LTrim(entry.description);
  if (auto empty = data::RequireText("CCOD_IVA", "Codice", code)) return empty;
  if (auto empty = data::RequireText("CDESCRIZ", "Descrizione", description)) return empty;
  if (data::CHECKDUPSTRING(iva, "COD_IVA", code, true) != 0) {
    return data::Refusal{"CCOD_IVA", "Codice I.V.A. già inserito"};
  }
  if (data::CHECKDUPSTRING(iva, "DESCRIZ", description, true) != 0) {
    return data::Refusal{"CDESCRIZ", "Descrizione I.V.A. già utilizzata per un altro codice"};
  }
  if (!ParseRate(entry.rate)) return data::Refusal{"CALIQUOTA", "Inserire un'aliquota da 0 a 99,99 !"};
  return std::nullopt;
}

namespace {

constexpr int kVatLockSeconds = 5;

// An empty code and a taken code name the same box, so the field cannot tell them apart and the
// start of the message does. The texts in CheckVatEntry and the prefixes tested here must
// therefore change together; a duplicate whose text no longer matches would be returned as kEmpty.
VatSave VatRefused(const data::Refusal& refusal) {
  shell::ERROR(refusal.message);
  if (refusal.field == "CALIQUOTA") return VatSave::kBadRate;
  if (refusal.message.starts_with("Codice I.V.A.")) return VatSave::kCodeTaken;
  if (refusal.message.starts_with("Descrizione I.V.A.")) return VatSave::kDescriptionTaken;
  return VatSave::kEmpty;
}

}  // namespace

VatSave SaveVatCode(IVA& iva, const VatEntry& entry) {
  // Refuses a bad entry without waiting for the lock. It also guarantees that the rate parsed
  // below has a value, which is dereferenced without a further test.
  if (const auto refusal = CheckVatEntry(iva, entry)) return VatRefused(*refusal);
  const std::string code = rt::LTrim(entry.code);
  const std::string description = rt::LTrim(entry.description);
  const std::optional<double> rate = ParseRate(entry.rate);
  // The chosen nature is dropped for a rate above zero. The rate is already rounded, so "0,004"
  // counts as zero and keeps its nature.
  const std::string nat = *rate == 0 ? NatureCode(entry.natureLine) : std::string();
  const std::string detraibile = entry.detraibile == "N" ? "N" : "S";
  // Another workstation may add the same code meanwhile: the checks are
  // made again under the table's lock that the append is made under.
  if (!data::RetryFor(kVatLockSeconds, [&iva] { return iva.FLock(); })) {
    shell::WARNING("Le aliquote I.V.A. sono utilizzate da un altro operatore !\rRiprovare più tardi.");
    return VatSave::kFailed;
  }
  const std::optional<data::Refusal> refusal = CheckVatEntry(iva, entry);
  const data::WriteResult written =
      refusal ? data::WriteResult::kFailed : data::AppendRecord(iva, [&](db::DbServer&) {
        return iva.COD_IVA(code) && iva.DESCRIZ(description) && iva.ALIQUOTA(*rate) && iva.DETRAIBILE(detraibile) &&
               iva.NAT(nat);
      });
  // The lock is released before a refusal or an error is shown, so other workstations do not wait
  // while the message box is open.
  const bool released = data::UNLOCKR(iva);
  if (refusal) return VatRefused(*refusal);
  // A failed release counts as a failed save, even when the append itself succeeded.
  if (written == data::WriteResult::kWritten && released) return VatSave::kWritten;
  shell::ERROR("Impossibile salvare il codice I.V.A. !");
  return VatSave::kFailed;
}

bool TESTNATIVA() {
  IVA iva({}, true, true);
  // A table that cannot be opened gives the same answer as one with nothing to report.
  if (!iva.IsOpen()) return false;
  iva.SetOrder(0);
  for (iva.GoTop(); !iva.Eof(); iva.Skip(1)) {
    if (iva.ALIQUOTA() == 0 && rt::AllTrim(iva.NAT()).empty()) return true;
  }
  return false;
}

std::vector<std::string> GenericNatureCodes() {
  std::vector<std::string> codes;
  IVA iva({}, true, true);
  if (!iva.IsOpen()) return codes;
  iva.SetOrder(0);
  for (iva.GoTop(); !iva.Eof(); iva.Skip(1)) {
    // An empty nature is not generic, so a code is reported either here or by TESTNATIVA, not by
    // both. Rates above zero are passed over whatever their nature.
    if (iva.ALIQUOTA() == 0 && GenericNature(iva.NAT())) codes.push_back(rt::AllTrim(iva.COD_IVA()));
  }
  return codes;
}

// Builds only the text, showing nothing. With `missing` set and the codes "N3X" and "E6", the
// result is the missing-nature text, an empty line, then a sentence naming "N3X, E6".
std::string NatureWarning(bool missing, const std::vector<std::string>& generic) {
  std::string text = missing ? std::string(kMissingNatureWarning) : std::string();
  if (generic.empty()) return text;
  std::string codes;
  for (const std::string& c : generic) codes += (codes.empty() ? "" : ", ") + c;
  if (!text.empty()) text += "\r\r";
  return text + "Gli articoli Iva " + codes +
         " hanno una 'Natura' generica (N2, N3, N6), che lo 'SDI' non accetta più.\rE' necessario indicarne la "
         "sotto-natura (doppio clic sul codice nella tabella aliquote I.V.A.).";
}

bool DeleteVatCode(IVA& iva) {
  if (iva.Eof()) return false;
  if (!shell::CONFERMA("Questa  Aliquota I.V.A. sarà cancellata,\r\rconfermi?")) return false;
  const data::WriteResult result = data::DeleteRecord(iva);
  if (result == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(
        "L'aliquota I.V.A. è utilizzata da un altro operatore !\rRiprovare la cancellazione più tardi.", iva));
    return false;
  }
  // Reached after every result but kLocked: a locked record keeps the table where it was, so the
  // user can try the same code again.
  iva.GoBottom();
  return result == data::WriteResult::kWritten;
}

}  // namespace tables
