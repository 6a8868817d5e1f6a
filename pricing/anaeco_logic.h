// The commercial conditions of a subject, without widgets: the e-invoice
// channel and its boxes, the IBAN boxes, the checks and the locked write of
// the conditions dialog (of only what it changed), and the change of one discount row.
//
// Contract:
// - The e-invoice channel is a position in "Nessuna", "P.A.", "B2B", "B2C",
//   "Filconad" (1..5; 0 none chosen), the number stored in FATEL. Before
//   storing, the code and PEC are normalised: "B2C" gets "0000000", "B2B"
//   and "Filconad" of a subject whose VAT country is not "IT" get "XXXXXXX",
//   "Nessuna" and none lose both; a missing code or PEC gives a warning
//   that the user may override.
// - A payment text that names no ordinary payment term (a counter-sale
//   method, a typed text) is refused naming the field: the stored code is
//   never lost silently. A charge item that has vanished stores empty CODSPE
//   and SPESE, never the "none" entry's text.
// - An Italian IBAN uses seven boxes: the eighth and ninth never join it,
//   whatever they held before the country became "IT".
// - The write takes the subject's record lock (the card may already hold it)
//   and keeps it: the card releases it. Without the lock nothing is written.
// - A discount row is changed or deleted under its own record lock.
#ifndef ZUBO_PRICING_ANAECO_LOGIC_H_
#define ZUBO_PRICING_ANAECO_LOGIC_H_

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_write.h"
#include "data/refusal.h"
#include "pricing/tsconti.h"
#include "registry/anagrafi.h"

namespace pricing {

// ---- e-invoice channel ----
const std::vector<std::string>& FatelChannels();  // position 1 first
int FatelPosition(std::string_view entry);       // 0 when not an entry

struct FatelBoxes {
  std::optional<std::string> label;  // the code label; unchanged when empty
  bool codeEnabled = false;
  bool pecEnabled = false;
  std::string code;  // the code box's new text (the PEC box is emptied)
};
FatelBoxes GFATEL(int position);

struct EInvoice {
  int fatel = 0;
  std::string codpa;
  std::string spay;  // "S" or "I"
  std::string pec;
  std::string warning;  // empty: nothing to ask
};
EInvoice NormaliseEInvoice(bool customer, int position, std::string_view pivaN, std::string_view code,
                           std::string_view pec, bool splitPayment);
// The question shown for a warning.
std::string EInvoiceQuestion(std::string_view warning);

// ---- IBAN ----
// The nine boxes of a stored IBAN (Italian: seven used).
std::array<std::string, 9> SplitIban(std::string_view iban);
// The boxes as they are tested and stored: eight and nine emptied for "IT".
std::array<std::string, 9> IbanBoxesForCountry(std::array<std::string, 9> boxes);

// ---- the dialog's values ----
inline constexpr std::string_view kNoCarrier = "        -------------         ";

struct Conditions {
  std::string vatDescription;  // CCBIVA
  std::string payment;         // CCBPAGAMENTO
  std::string carrier;         // CCBNOME
  std::string charge;          // CBSPESE
  std::string listino;         // CCBLISTINO
  double sconto = 0;           // CSCONTO
  std::string group;           // CBGRUPPO
  bool compactInvoice = false; // CBFATC
  EInvoice einvoice;
  std::string iban, bic, abi, bank, cab, agency;
};

// What the dialog shows for the subject the table stands on.
Conditions LoadConditions(const registry::ANAGRAFI& subject);

// The checks before the lock: a refusal names the control.
std::optional<data::Refusal> CheckConditions(const Conditions& c);

// The subject's bank agrees with its Italian IBAN: with no ABI and CAB
// given, the IBAN's fill them (and the bank's name and branch when the bank
// table has that branch); ABI or CAB that differ from the IBAN's are refused
// (field CIBAN1), so no subject is stored paying into one bank with the
// IBAN of another.
std::optional<data::Refusal> AgreeBankWithIban(Conditions& c);

// What the dialog holds of the stored conditions as it loaded or last saved
// them: its own values then, and the record's fields.
struct ConditionsBase {
  Conditions shown;
  std::map<std::string, db::Value> stored;
};
// The record's fields of the conditions as they stand.
std::map<std::string, db::Value> StoredConditions(const registry::ANAGRAFI& subject);

enum class ConditionsSave { kWritten, kLocked, kFailed, kChangedElsewhere };

// The locked write; `rights` the operator's letter ("A" keeps list,
// discount and group as stored).
//
// With `base`, only the conditions the dialog changed since are written, so
// that what another workstation stored meanwhile in the others stays. A
// condition both changed, each its own way: nothing is written, the user
// is told which, and the result is kChangedElsewhere (the dialog then shows
// RebasedConditions; a next save goes through). After kWritten `base`
// holds the stored record's fields.
ConditionsSave SaveConditions(registry::ANAGRAFI& subject, const Conditions& c, std::string_view rights,
                              ConditionsBase* base = nullptr);

// What the dialog shows once the record holds what `subject` holds now: the
// stored conditions but for those the dialog changed (`typed` against
// `base`) and the record did not.
Conditions RebasedConditions(const Conditions& typed, const ConditionsBase& base, const registry::ANAGRAFI& subject,
                             std::string_view rights);

// ---- discount rows ----
// Outcome "S": the row's chain and percentage; "E": the row deleted; else
// nothing. No current row: nothing.
data::WriteResult ApplyRowEdit(TSCONTI& rows, std::string_view outcome, std::string_view chain);

}  // namespace pricing

#endif  // ZUBO_PRICING_ANAECO_LOGIC_H_
