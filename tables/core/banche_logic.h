// The rules of the banks window and the bank card, without widgets.
//
// BankCard holds what the card edits; its modes: 0 a new bank, 1 one more
// relationship with a company bank (a new record), 2 the selected bank,
// 3 the selected bank made a company bank.
// Contract of SaveBankCard:
// - Mode 0 refuses a bank whose ABI+CAB (or, without them, name and branch)
//   is already in the table.
// - Modes 1 and 3 check the IBAN typed in the boxes at save time (mod 97,
//   national check, ABI/CAB of the bank shown, not yet used by a
//   relationship), whatever was tested when the boxes were left.
// - The account number is stored as typed, trimmed (leading zeros and
//   letters kept).
// - A record held by another workstation is told to the user and nothing
//   is written; a new record is written whole under its append's lock.
#ifndef ZUBO_TABLES_CORE_BANCHE_LOGIC_H_
#define ZUBO_TABLES_CORE_BANCHE_LOGIC_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/refusal.h"
#include "tables/core/bankt.h"

namespace tables {

struct BankCard {
  int mode = 0;
  bool company = false;  // the banks window shows its company banks
  // The chart of accounts can be opened to choose the ledger account; only
  // then does a save without one warn.
  bool chartAvailable = false;
  std::string paese;
  std::string codiban;
  bool salvabile = true;

  std::array<std::string, 9> ibanBoxes;
  std::string bic, abi, des, cab, agenzia, pdc, note, cc;
  double cast = 0;

  // The stored record as the card loaded it (modes 2 and 3): a save writes
  // only the fields the card changed since, so that what another
  // workstation stored meanwhile in the others stays.
  struct Stored {
    bool loaded = false;
    std::string codiban, bic, abi, des, cab, agenzia, pdc, note, cc;
    double cast = 0;
  } stored;
};

// Fills the card from the current record for modes 1-3 (mode 0 starts empty).
void LoadBankCard(BankCard& card, const BANKT& table);

// The IBAN test when the last box in use is left (modes 1, 3). True when the
// focus belongs back in the first IBAN box.
bool TestIbanOnLeave(BankCard& card, BANKT& table);

// Mode 0 look-ups as the ABI and CAB boxes are left.
void AbiLeft(BankCard& card, BANKT& table);
void CabLeft(const BankCard& card, BANKT& table);

// A new bank (mode 0) needs its name ("Banca", CDES); ABI and CAB (CABI,
// CCAB) hold digits only. nullopt when the card may be saved.
std::optional<data::Refusal> CheckBankCard(const BankCard& card);

enum class BankSave { kWritten, kRefused, kLocked, kFailed, kChangedElsewhere };
// kWritten closes the card; the others keep it open with what was typed.
// Runs CheckBankCard first (its refusal shown as an error box).
// kChangedElsewhere: a field the card changed was changed another way by
// another workstation since the card loaded it; nothing is written, the
// user is told which fields, and the card now holds the stored values but
// for the fields only it changed (a next save goes through).
BankSave SaveBankCard(BankCard& card, BANKT& table);

// The banks window: the company banks ("Aziendali") or every bank ("Tutte")
// in name order; false when the list is empty.
bool FilterBanks(BANKT& table, bool company);
// Type-ahead search of a search box: the order of the box and a seek of
// the beginning of its key. `box` is "CDES", "CABI", "CAGENZIA" or "CCAB".
bool SearchBanks(BANKT& table, std::string_view box, std::string_view abiText, std::string_view text);
// Removes the current record from the company banks (IBAN, account and
// credit line cleared).
bool RemoveCompanyBank(BANKT& table);
// Asks, then deletes the current record.
bool DeleteBank(BANKT& table);

// The text of a bank already in the table.
std::string DuplicateBankMessage(const BANKT& found);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_BANCHE_LOGIC_H_
