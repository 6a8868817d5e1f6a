// Code-table lookups: one code (or description) of a code table turned into
// the rest of its record. Every call opens its own table object shared and
// read-only, reads and closes it; nothing is cached and nothing is locked.
//
// Contract (used by documents, due dates, printing, the e-invoice writer):
// - A code or description is found only when it equals a stored one,
//   trailing blanks aside: a lookup of "2" never answers with the record of
//   "22". Leading blanks count, except for payment codes, which are found
//   whether they are given trimmed or right-aligned as stored.
// - Not found is no error: texts come back as blanks of the field's width,
//   numbers as 0, the optional results as nullopt; the caller decides. A
//   table that cannot be opened (its open check has told the user) reads as
//   not found.
// - Payment lookups see invoice payment terms only, never counter-sale
//   payment methods.
#ifndef ZUBO_TABLES_CORE_LOOKUPS_H_
#define ZUBO_TABLES_CORE_LOOKUPS_H_

#include <optional>
#include <string>
#include <string_view>

namespace tables {

// The rate of a VAT code; 0 when not found (also the rate of a zero-rate code).
double IVACOD2ALI(std::string_view code);

// The description of a VAT code; 35 blanks when not found.
std::string IVACOD2DES(std::string_view code);

struct IvaDetail {
  double aliquota = 0;
  std::string detraibile;  // "S" / "N"
  std::string nat;         // e-invoice nature, blank-padded to 4
  std::string descriz;
};
// Rate, deductibility, nature and description of a VAT code; 0 and blank
// texts when not found.
IvaDetail IVAC2ALIDET(std::string_view code);

struct IvaCodeRate {
  std::string cod_iva;
  double aliquota = 0;
};
// Code and rate of a VAT description; blank code and 0 when not found.
IvaCodeRate IVA2CODEALI(std::string_view description);

// The code of an invoice payment term by its description; 4 blanks when not found.
std::string PAGADES2COD(std::string_view description);

struct ExpenseCharge {
  std::string codspe;  // code of the collection-expense item
  int times = 0;       // how often it is charged on one document
};
// The collection-expense item of an invoice payment term and the number of
// times it applies: once per instalment of the schedule when SPENSCA is set
// (the same count SCADPAG makes, at least 1), otherwise once. nullopt when
// the term is not found or carries no expense item.
std::optional<ExpenseCharge> PAGACOD2SPESE(std::string_view code);

// The three-letter code of a movement reason by its description; 3 blanks
// when not found.
std::string DESC2CAU(std::string_view description);

struct BankByAbi {
  std::string des;
  std::string agenzia;
  std::string iban;  // the company bank's IBAN, empty for a plain bank
};
// The branch with the lowest CAB of an ABI code; nullopt when none or when
// the code is empty.
std::optional<BankByAbi> ABI2BANK(std::string_view abi);

// The branch of exactly this ABI and CAB; nullopt when the bank table has
// none or when either code is empty.
std::optional<BankByAbi> FindBranch(std::string_view abi, std::string_view cab);

struct BankByIban {
  std::string des;
  std::string agenzia;
  std::string bic;
};
// The bank of an IBAN; nullopt when none or when the IBAN is empty.
std::optional<BankByIban> IBAN2BANK(std::string_view iban);

// The IBAN in groups of four characters, each followed by one blank; the
// text is used as given (no trimming); "" for "".
std::string IBAN2PRN(std::string_view iban);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_LOOKUPS_H_
