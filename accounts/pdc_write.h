// Adding an account to the chart so that two workstations never store one
// code twice: the code is looked up again under the chart's file lock, right
// before the append, whatever checks the dialog made when it was typed.
#ifndef ZUBO_ACCOUNTS_PDC_WRITE_H_
#define ZUBO_ACCOUNTS_PDC_WRITE_H_

#include <string>

#include "accounts/pdc.h"

namespace accounts {

struct NewAccount {
  std::string pe;
  std::string codice;
  std::string desMastro;
  std::string desStrino;
  std::string desSubcon;
};

enum class AddResult { kAdded, kDuplicate, kInUse, kFailed };

// Appends `account` to `pdc` (its other fields blank) and leaves the table on
// the new record. kDuplicate: an account has that code already; kInUse: the
// file lock could not be had in 5 seconds; kFailed: the write failed. Nothing
// is written unless kAdded. Shows no message.
AddResult AppendAccount(PDC& pdc, const NewAccount& account);

// The message for a result other than kAdded, naming the code.
std::string AddFailureMessage(AddResult result, const std::string& codice);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_PDC_WRITE_H_
