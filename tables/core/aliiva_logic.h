// The rules of the VAT codes window, without widgets: the nature list of
// zero rates, the nature shown for a code, adding a code from the entry row
// and deleting the selected one.
//
// Adding checks the code and the description as whole values (left-trimmed,
// trailing blanks aside: "2" is not taken by "22"), refuses a missing rate or
// one outside 0-99.99, and writes the record whole under the lock of its
// append. A deletion whose record another workstation holds is told to the
// user and changes nothing.
#ifndef ZUBO_TABLES_CORE_ALIIVA_LOGIC_H_
#define ZUBO_TABLES_CORE_ALIIVA_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/refusal.h"
#include "tables/core/iva.h"

namespace tables {

// The 21 e-invoice natures of zero rates, "N1 Escluso da IVA ex art. 15" ...
// "N7 IVA assolta in altro stato UE"; the code is the text before the first blank.
const std::vector<std::string>& NATIVA();

// The nature line for a stored NAT: the line of that very code (trailing
// blanks removed); a code no line has (a generic "N3" of an older list) is
// shown as it is stored, never as a sub-nature it is not; "" for an empty NAT.
std::string NATURIVA(std::string_view nat, const std::vector<std::string>& natures);

// The natures the e-invoice exchange refuses since their sub-natures came
// in: "N2", "N3", "N6".
bool GenericNature(std::string_view nat);

// The lines of the sub-natures of a generic nature ("N3": "N3.1 ..." to
// "N3.6 ..."); empty for any other.
std::vector<std::string> SubNatures(std::string_view nat);

// Gives the current code, whose nature is generic, the sub-nature of the
// chosen line. Refused with a message (nothing written) when the code's
// nature is not generic, the line is not one of its sub-natures, or the
// record is held elsewhere. True when written.
bool SetSubNature(IVA& iva, std::string_view natureLine);

// The nature code of a line of the list: its text up to the first blank.
std::string NatureCode(std::string_view line);

// What the entry row holds.
struct VatEntry {
  std::string code;
  std::string description;
  std::string rate;        // as typed
  std::string detraibile;  // "N" alone stores "N", anything else "S"
  std::string natureLine;  // the chosen line of the nature list (rate 0)
};

// What the entry row may not hold, naming its box (CCOD_IVA, CDESCRIZ,
// CALIQUOTA): an empty code or description, a code or description already
// taken, a missing rate or one outside 0-99.99. nullopt when it may be added.
std::optional<data::Refusal> CheckVatEntry(IVA& iva, const VatEntry& entry);

enum class VatSave {
  kEmpty,             // told; the focus belongs in the empty box
  kCodeTaken,         // told; the focus belongs in the code
  kDescriptionTaken,  // told; the focus belongs in the description
  kBadRate,           // told; the focus belongs in the rate
  kWritten,
  kFailed,            // told
};

// Adds the code of the entry row after CheckVatEntry (its refusal shown as
// an error box). Keeps the table's order and, when nothing is written, its
// position.
VatSave SaveVatCode(IVA& iva, const VatEntry& entry);

// Asks, then deletes the current record; the table then stands on the last
// code of its order. True when a record was deleted.
bool DeleteVatCode(IVA& iva);

// True when a zero-rate code without a nature exists (e-invoices carrying it
// are refused); the VAT codes window warns about it.
bool TESTNATIVA();

// The zero-rate codes whose nature is generic, trimmed, in table order.
std::vector<std::string> GenericNatureCodes();

// The start-up warning: the missing-nature text when `missing`, and the
// codes of a generic nature named; "" when neither.
std::string NatureWarning(bool missing, const std::vector<std::string>& generic);

// The warning of TESTNATIVA, with where the VAT codes are kept.
inline constexpr std::string_view kMissingNatureWarning =
    "Alcuni articoli Iva con aliquota = 0 mancano della 'Natura'.\rLe fatture elettroniche contenenti tali "
    "articoli saranno scartate dallo 'SDI' !\r\rE' necessario eliminarli e reinserirli completandoli con la "
    "relativa natura (Tabelle > Aliquote IVA).";

// The rate as a number when it is a valid rate (0 to 99.99); "," or "." before
// the decimals.
std::optional<double> ParseRate(std::string_view text);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_ALIIVA_LOGIC_H_
