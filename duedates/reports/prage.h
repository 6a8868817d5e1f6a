// PRAGE: the printed list of due dates and memos ("PrAge.pdf"), grouped by
// day under the date written out in full: time, action and subject with the
// document reference, the amount as receipt or payment, the notes and, for a
// settled one, the settlement date. The due-date summary shares its footer.
#ifndef ZUBO_DUEDATES_REPORTS_PRAGE_H_
#define ZUBO_DUEDATES_REPORTS_PRAGE_H_

#include <string>

#include "duedates/reports/due_report.h"
#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"

namespace duedates::reports {

class PRAGE : public pdf::MDPDF {
 public:
  explicit PRAGE(DueReportEnv env);

  // Draws the table's records from the current one to its end, in its order,
  // scope and filter; leaves the table at its end. True when the file was
  // written.
  bool STPDF(const std::string& file, db::DbServer& todo);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  DueReportEnv env_;
};

// The description of a due date in the prints: the first two texts joined
// by a blank, " n° " + document number and " del " + document date when set.
std::string DueLine(std::string_view first, std::string_view second, const db::DbServer& todo);

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_PRAGE_H_
