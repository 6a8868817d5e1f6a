// PREXT: the account statements ("PrExt.pdf"), portrait: per account of
// S_EXTRA2 a new page under the account's heading, then its S_EXTRA lines
// (previous balance, movements, totals and balances); cash accounts (code
// beginning with the cash prefix) get the running balance column.
#ifndef ZUBO_REGISTERS_CORE_PREXT_H_
#define ZUBO_REGISTERS_CORE_PREXT_H_

#include <string>

#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"
#include "registers/core/report_env.h"

namespace registers {

class PREXT : public pdf::MDPDF {
 public:
  explicit PREXT(ReportEnv env);

  // `lines` ordered by account (order CodCo); `accounts` from its current
  // record. True when `file` was written.
  bool STPDF(const std::string& file, db::DbServer& accounts, db::DbServer& lines, const std::string& fromText,
             const std::string& toText, const std::string& cashPrefix);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  ReportEnv env_;
  std::string from_, to_;
  std::string code_, subcon_, strino_, mastro_, nature_;
  bool cash_ = false;
};

// PRSALD: the account balances ("PrSald.pdf"), portrait: the accounts of
// S_EXTRA2 grouped by mastro and mastrino description, each group closed by
// its balance line.
class PRSALD : public pdf::MDPDF {
 public:
  explicit PRSALD(ReportEnv env);

  bool STPDF(const std::string& file, db::DbServer& accounts, const std::string& toText);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  ReportEnv env_;
  std::string to_;
};

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_PREXT_H_
