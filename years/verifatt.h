// VERIFATT: the invoiced totals of every customer/supplier record, worked
// out again from the year's documents: TFATCLI from the sales invoices less
// the sales credit notes, TFATFOR from the purchase invoices less the
// purchase credit notes, matched by the exact name. Every other document
// leaves them unchanged; totals are reset first, so a second run gives the
// same figures. Shows a progress window.
//
// Contract: each record is written under its lock (2 s); a record another
// workstation holds is skipped and left as it was, and named in the result.
// Sums are kept in cents, so many documents add up to the cent.
#ifndef ZUBO_YEARS_VERIFATT_H_
#define ZUBO_YEARS_VERIFATT_H_

#include <string>
#include <vector>

namespace years {

struct VerifattReport {
  bool opened = false;               // false: a table did not open, nothing done
  int subjects = 0;                  // records written
  std::vector<std::string> skipped;  // names left unchanged (locked elsewhere)
};

// `folder`: the year folder with its trailing "/"; empty for the working year.
VerifattReport VERIFATT(const std::string& folder = {});

// The box telling which subjects kept their old totals; "" when none.
std::string SkippedSubjectsText(const VerifattReport& report);

}  // namespace years

#endif  // ZUBO_YEARS_VERIFATT_H_
