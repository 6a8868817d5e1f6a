// PRRIVA: one VAT register ("PrRIva.pdf"), landscape: the rows of S_REGIVA
// grouped by period, each period closed by its VAT summary from S_RIVA
// (RIEPIVA), the file ended by the annual summary; the footer carries the
// register, its year and a page number continuing the earlier definitive
// prints.
#ifndef ZUBO_REGISTERS_CORE_PRRIVA_H_
#define ZUBO_REGISTERS_CORE_PRRIVA_H_

#include <string>

#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"
#include "registers/core/prligio.h"
#include "registers/core/report_env.h"

namespace registers {

class PRRIVA : public pdf::MDPDF {
 public:
  explicit PRRIVA(ReportEnv env);

  // Draws the register rows from the current one to the end, with the
  // summaries of `summary` (ordered by period and VAT code), and writes `file`.
  ReportResult STPDF(const std::string& file, db::DbServer& rows, db::DbServer& summary, const std::string& title,
                     int pageOffset);

  // One summary block: the rows of one period code ("A" the annual ones).
  void RIEPIVA(db::DbServer& summary, const std::string& code, const std::string& periodTitle);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void SideRules();
  void Check(double limit) {
    if (GetY() > limit) AddPage();
  }

  ReportEnv env_;
  std::string title_;
  int offset_ = 0;
};

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_PRRIVA_H_
