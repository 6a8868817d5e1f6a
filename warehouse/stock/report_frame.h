// What the warehouse reports share: the run's values they print (font
// tables, footer logo, dealer line, today's date, program folder) with the
// exit that prints or opens a drawn file, the common page footer, and the
// base class that draws it.
#ifndef ZUBO_WAREHOUSE_STOCK_REPORT_FRAME_H_
#define ZUBO_WAREHOUSE_STOCK_REPORT_FRAME_H_

#include <functional>
#include <optional>
#include <string>

#include "pdf/mdpdf.h"
#include "platform/rt/date.h"

namespace warehouse {

struct ReportEnv {
  std::string fontFolder;     // the ".ftb" width tables, ending "/"
  std::string logo;           // path of the footer logo "kvx.jdz"
  std::string dealerFooter;   // the dealer's footer line
  rt::Date today;
  std::string programFolder;  // where the report files are written, ending "/"
  // Prints `file` on the current printer (`print` true) or opens it in the
  // viewer; false when that failed (the user has been told).
  std::function<bool(const std::string& file, bool print)> output;

  // The values of the run, the output through PROPFILE.
  static ReportEnv FromRun();
};

// The page footer: the rule at 285 mm, the logo and the dealer line centred,
// "Data: <today>     -     Pag. <n>" at the right.
void WarehouseFooter(pdf::MDPDF& pdf, const ReportEnv& env);

// The same footer on a landscape page: the rule at 198 mm, the logo and the
// dealer line centred on 290 mm, the date and page from x 250.
void WarehouseLandscapeFooter(pdf::MDPDF& pdf, const ReportEnv& env);

// A warehouse report: the footer of every page is the common one, in its
// landscape placement on a landscape page.
class WarehouseReport : public pdf::MDPDF {
 public:
  explicit WarehouseReport(ReportEnv env, std::optional<std::string> orientation = std::nullopt);
  const ReportEnv& Env() const { return env_; }

 protected:
  void Footer() override;

 private:
  ReportEnv env_;
  bool landscape_;
};

// The end of every print: `drawn` tells whether the drawing wrote `file`
// (RunReport removed any older file first, so a failed drawing leaves none);
// only a drawn file is printed or opened. True when it was.
bool DeliverReport(const ReportEnv& env, const std::string& file, bool drawn, bool preview);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_REPORT_FRAME_H_
