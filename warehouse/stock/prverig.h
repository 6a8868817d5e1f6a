// PRVERIG: the inventory check report ("PrVeriG.pdf"): code, description,
// book stock, count and difference of the GIACM rows the check's tab
// shows; the title lines on the first page, the column heading on every
// page.
#ifndef ZUBO_WAREHOUSE_STOCK_PRVERIG_H_
#define ZUBO_WAREHOUSE_STOCK_PRVERIG_H_

#include <string>

#include "warehouse/stock/report_frame.h"

namespace warehouse {

class GIACM;

class PRVERIG : public WarehouseReport {
 public:
  explicit PRVERIG(ReportEnv env) : WarehouseReport(std::move(env)) {}

  // Draws the rows of `rows`' selection into `file`; the table returns to
  // its record. True when the file was written.
  bool STPDF(const std::string& file, const std::string& title, GIACM& rows, const std::string& selection,
             const std::string& site);

 protected:
  void HEADER(bool explicitCall) override;

 private:
  std::string title_;
  std::string selection_;
  std::string site_;
};

// MAGAVER:STAMPA: "Nessun dato è stato selezionato !" for an empty
// selection; else draws "PrVeriG.pdf" and prints it. True when printed.
bool PrintInventoryCheck(const ReportEnv& env, GIACM& rows, const std::string& selection, const std::string& site);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_PRVERIG_H_
