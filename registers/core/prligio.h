// PRLIGIO: the journal book ("PrLiGio.pdf"), landscape: one printed line per
// row of S_LIBGIO in its order, 40 to a page, under the book's heading; the
// footer carries the book's year and a page number that continues the
// numbering of the earlier definitive prints (the page offset).
#ifndef ZUBO_REGISTERS_CORE_PRLIGIO_H_
#define ZUBO_REGISTERS_CORE_PRLIGIO_H_

#include <string>

#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"
#include "registers/core/report_env.h"

namespace registers {

// What a register print reached: the latest protocol date and number
// printed and the last page number (offset included).
struct ReportResult {
  rt::Date date;
  int page = 0;
  std::string number;
  bool written = false;  // the file was written completely
};

// The latest protocol of the rows seen: a row dated after the latest date,
// or on it with a greater number, replaces both.
void TakeLatest(ReportResult* result, const rt::Date& date, const std::string& number);

class PRLIGIO : public pdf::MDPDF {
 public:
  explicit PRLIGIO(ReportEnv env);

  // Draws the book from the table's current row to its end and writes
  // `file` (an older file of that name is removed first).
  ReportResult STPDF(const std::string& file, db::DbServer& book, int pageOffset);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  ReportEnv env_;
  int offset_ = 0;
};

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_PRLIGIO_H_
