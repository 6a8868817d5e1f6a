// The rules of the payment terms window and its detail dialog, without
// widgets.
//
// PaymentTermForm holds what the dialog edits. Load fills it from the
// current record (mode "M") or empties it (mode "S"); Save checks and writes.
// Contract of Save:
// - CheckPaymentTerm first: an empty description, and for invoice terms
//   instalment offsets with a gap or not rising, are refused with a message
//   naming the box. A new entry whose description is taken within its kind
//   (or is the beginning of one) is refused.
// - A new invoice term gets the next code, right-aligned in four characters.
//   The code is drawn and the term written under the table's file lock, the
//   first code of an empty table too, so two workstations never take the
//   same one.
// - The collection bank is taken by the position of the chosen line in the
//   own-bank list, never by matching its text.
// - A record held by another workstation is told to the user and nothing is
//   written; a new entry is written whole under the lock of its append.
#ifndef ZUBO_TABLES_CORE_PAGAMENTI_LOGIC_H_
#define ZUBO_TABLES_CORE_PAGAMENTI_LOGIC_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/refusal.h"
#include "platform/db/dbserver.h"
#include "tables/core/pagamen.h"
#include "tables/core/picklists.h"

namespace tables {

inline constexpr std::string_view kBankNone = " -------------  Nessuna  -------------";
inline constexpr std::string_view kBankRegistry = " -----  Assegnata in anagrafica  -----";

// The lines of the bank box: none, the registry's, then one per own bank.
std::vector<std::string> BankChoices(const std::vector<OwnBank>& own);

struct HeldExpense {
  std::string code;
  std::string description;
  double amount = 0;
};

struct PaymentTermForm {
  std::string mode = "S";  // "S" new, "M" the current record
  std::string kind = "F";  // "F" invoice terms, "C" counter-sale methods
  std::string pagamento;
  bool riba = false;
  bool fm = false;
  std::array<std::string, 12> s;
  double comm = 0;
  HeldExpense expense;
  bool spensca = false;
  bool iva1sca = false;
  int bankLine = 0;  // index into BankChoices
  std::string codPag;
  std::vector<OwnBank> ownBanks;
  // What the record's fields held when the dialog loaded it (mode "M").
  std::vector<std::pair<std::string, db::Value>> loaded;

  // CS02 holds something: the two options apply.
  bool MultiInstalment() const;
  // The held expense after a choice in the expense box (the charge item
  // with that description, found by the installed look-up).
  void ChooseExpense(std::string_view text);
  // Ticking Riba shows the customer's bank.
  void TickRiba(bool ticked);
};

// The items' FINDITEM, installed once by the program (the items stand above
// the code tables): the first item whose kind + description begins with
// `key`, {"", kNessuna, 0} when none. Without it no item is found.
void SetChargeItemLookup(std::function<HeldExpense(std::string_view key)> lookup);

void LoadPaymentTerm(PaymentTermForm& form, const PAGAMEN& table);

// The refusal of what the dialog holds, naming its box (CPAGAMENTO, CS01 ...
// CS12); nullopt when it may be saved. Offsets are days after the document
// date: filled from S01 on without gaps, each later than the one before.
std::optional<data::Refusal> CheckPaymentTerm(const PaymentTermForm& form);

enum class TermSave { kRefused, kDuplicate, kWritten, kLocked, kFailed, kChangedElsewhere };
// Runs CheckPaymentTerm first (its refusal shown as an error box).
//
// A stored term (mode "M") gets only what the dialog changed since it was
// loaded, so that what another workstation stored meanwhile in the other
// fields stays. A field both changed, each its own way: nothing is
// written, the user is told which, and the result is kChangedElsewhere
// (RebaseOnStored then shows the stored record). A term another
// workstation deleted meanwhile is told and not written (kFailed).
TermSave SavePaymentTerm(PAGAMEN& table, const PaymentTermForm& form);

// After kChangedElsewhere, with the table on the record as the save read
// it: the form takes what the record holds but where only the form changed
// something, and counts the record as loaded now, so that a next save goes
// through.
void RebaseOnStored(PaymentTermForm& form, const PAGAMEN& table);

// The window's delete: asks, locks, deletes; a record held elsewhere is told.
bool DeletePaymentTerm(PAGAMEN& table);

// Sets the window's order and scope for a kind ("F" or "C") and goes to the
// last record of it; false when the kind has no record.
bool ShowKind(PAGAMEN& table, std::string_view kind);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_PAGAMENTI_LOGIC_H_
