// PRCREDC: the credits print ("Credito al dettaglio") of the lines the
// credits window lists, grouped by sale (and by customer when one is
// listed), with a total per sale and the customer's debt or the total
// credit. PRCEDC: the sale slip of the open sale. Both share the column
// grid of code, description, unit, quantity, prices and discount.
#ifndef ZUBO_TILL_PRCREDC_H_
#define ZUBO_TILL_PRCREDC_H_

#include <string>

#include "pdf/mdpdf.h"
#include "registry/registry_report.h"
#include "till/crecorr.h"
#include "till/s_vcorr.h"

namespace till {

class PRCREDC : public pdf::MDPDF {
 public:
  explicit PRCREDC(registry::ReportEnv env);
  // The table stands on the first listed record; `levels` 1 (sales) or 2
  // (customer, sales). True when the file was written.
  bool STPDF(const std::string& file, CRECORR& table, int levels, const std::string& from, const std::string& to);
  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void Row(const std::string& code, const std::string& description, const std::string& unit, double qty,
           double price, const std::string& discount, double amount);

  registry::ReportEnv env_;
  std::string from_, to_;
};

// The slip's lines: the customer and payment lines and the total as shown.
struct SlipInfo {
  std::string company;
  std::string customerLine;
  std::string paymentLine;
  std::string total;
  std::string time;  // "hh:mm:ss"
};

class PRCEDC : public pdf::MDPDF {
 public:
  explicit PRCEDC(registry::ReportEnv env);
  // The table stands on the sale's first line. True when the file was written.
  bool STPDF(const std::string& file, S_VCORR& lines, const SlipInfo& info);
  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  registry::ReportEnv env_;
  SlipInfo info_;
};

// The column widths of the line grid: code, description, unit, quantity,
// unit price, discount (0 when discounts are off), amount.
double DescriptionWidth();

}  // namespace till

#endif  // ZUBO_TILL_PRCREDC_H_
