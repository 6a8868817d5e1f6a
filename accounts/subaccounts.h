// The chart accounts of customers, suppliers and agents: every subject of the
// registry gets an account of its own under the master or sub-master of the
// settings (Mastro_C for customers, Mastro_F for suppliers and agents), found
// by its name or made through the new-account dialog. When the working year
// is an earlier one and the next year's folder exists, a new account is made
// in both charts with one code, so that they stay aligned.
//
// Every chart is opened in its own year folder, passed explicitly; the
// program-wide year folder is never moved.
#ifndef ZUBO_ACCOUNTS_SUBACCOUNTS_H_
#define ZUBO_ACCOUNTS_SUBACCOUNTS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/pdcnew_logic.h"

namespace registry {
class ANAGRAFI;
}

namespace accounts {

// Shows the new-account dialog modally on the chart of `folder` and returns
// what it handed back.
using NewAccountDialog = std::function<PdcNewResult(const PdcNewOpening& opening, const std::string& folder)>;

struct SubAccountEnv {
  NewAccountDialog dialog;
  int todayYear = 0;  // the calendar year of today
};

// ADDPDC: {CODICE, DES_STRINO} of the subject's account, made when missing;
// empty when there is none (the user has been told why). `kind` "C" for a
// customer, anything else for a supplier or agent.
std::vector<std::string> ADDPDC(std::string_view kind, std::string_view name, const SubAccountEnv& env);

// TESTANAPDC: gives the current subject of `table` (positioned and locked by
// the registry form) its missing customer and supplier-side accounts and
// commits. A side whose account is filled is left alone.
void TESTANAPDC(registry::ANAGRAFI& table, const SubAccountEnv& env);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_SUBACCOUNTS_H_
