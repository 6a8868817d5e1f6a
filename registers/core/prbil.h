// PRBIL: the balance sheet ("PrBil.pdf"), portrait: the Stato Patrimoniale
// (assets, then liabilities) and, for the periodic and closing balances, the
// Conto Economico on a page of its own; accounts under their mastro and
// mastrino headings with the totals of each group and side, each section
// ended by the year's result line. PRCECOS: the balance by cost centre
// ("PrBil.pdf"): per centre its accounts' costs and revenues, its share of
// the general expenses, the totals and the balance.
#ifndef ZUBO_REGISTERS_CORE_PRBIL_H_
#define ZUBO_REGISTERS_CORE_PRBIL_H_

#include <string>
#include <vector>

#include "accounts/desutile.h"
#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"
#include "registers/core/report_env.h"

namespace registers {

class PRBIL : public pdf::MDPDF {
 public:
  explicit PRBIL(ReportEnv env);

  // `balance` ordered PE + AP + CODICE; `sections` "P" and "E" in print order.
  bool STPDF(const std::string& file, db::DbServer& balance, const std::vector<std::string>& sections,
             const std::string& title, const std::string& fromText, const std::string& toText);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void Total(const std::string& label, double total, bool boldLabel = false, bool boldAmount = false);
  void Result(const std::string& section, double result);

  ReportEnv env_;
  std::string title_, from_, to_;
  accounts::ResultTexts words_;
};

class PRCECOS : public pdf::MDPDF {
 public:
  explicit PRCECOS(ReportEnv env);

  // `balance` ordered CECOS + CODICE; `centre` as the cost centre table
  // stores it, "" for every centre.
  bool STPDF(const std::string& file, db::DbServer& balance, const std::string& title, const std::string& centre);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void CentreTitle(const std::string& text);
  void Rule();
  void Totals(const std::string& centre, double costs, double revenues, double general);

  ReportEnv env_;
  std::string title_;
};

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_PRBIL_H_
