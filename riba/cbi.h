// The CBI bank-receipt presentation file: fixed records of 120 characters,
// each followed by CR LF, in the layout the banks read (IB; 14, 20, 30, 40,
// 50, 51, 70 per receipt; EF).
//
// Contract:
// - CheckCbiFlow looks at every value before anything is written: every
//   field the bank requires is present and valid (the debtor's name,
//   address, postcode, town, two-letter province, fiscal code or VAT number
//   with its check character, bank codes; the firm's VAT number), and codes
//   and numbers that do not fit their field are refused; each refusal names
//   the due date, the debtor and the field. Text fields are turned into
//   plain ASCII, trimmed and cut at their end column; codes are upper-cased.
// - BuildCbiFlow writes only a flow that passed the check (it returns an
//   empty text otherwise). Every field is padded to its own width: numbers
//   right-aligned with zeros, text left-aligned with blanks, so no value
//   shifts the next. The EF totals and counts are summed from the receipts
//   written. The same flow built twice differs only in the creation date.
#ifndef ZUBO_RIBA_CBI_H_
#define ZUBO_RIBA_CBI_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace riba {

// The flow header: the firm's SIA code and bank account, the flow's
// description (blanks trimmed) and its mode letter ("P" presentation, "R"
// recall).
struct CbiHeader {
  std::string sia;
  std::string abi;
  std::string cab;
  std::string account;
  std::string description;
  std::string mode = "P";
  // The support name of the header and trailer (SupportName): the bank
  // takes one support name once per creation date, so each export has its own.
  std::string support;
};

// One bank receipt of a flow: the receipt entry of the flow issue.
struct Receipt {
  std::string name;         // debtor (or creditor on the payable side)
  rt::Date due;
  double amount = 0;
  std::string address;
  std::string cap;
  std::string town;         // town alone
  std::string province;     // two letters (upper-cased when written)
  std::string vat;          // country prefix + VAT number, as the list shows it
  std::string fiscalId;     // VAT number without prefix, else fiscal code (CBI record 30)
  std::string bank;
  std::string agency;
  std::string abi;
  std::string cab;
  std::string description;  // "Fattura n. ... del dd/mm/yy"
  std::string number;       // receipt number (PROTRI), empty when none
  uint32_t recno = 0;       // the due date's record in TODO
  std::string rbok;         // its bank-receipt state when selected
  // Outcome values of a return flow.
  double reversed = 0;
  double charges = 0;
  std::string reason;
  std::string sign;
  rt::Date created;  // the creation date of the return flow that holds it (empty when not given)

  // "Town (PR)", the town as the list shows it.
  std::string TownText() const;
};

// The firm's name and VAT number as the creditor records carry them.
struct CbiCompany {
  std::string name;
  std::string vat;
};

// Day, month and year as digits (DDMMYY, or DDMMYYYY in the long form);
// blanks of that width for the empty date.
std::string DATA2ST(const rt::Date& date, bool longForm = false);
// The amount in whole cents, digits only ("-" first when negative).
std::string IMPCENT(double amount);
// Text as plain printable ASCII: accented letters lose their accent, other
// characters outside ASCII become blanks.
std::string CbiText(std::string_view utf8);

// The support name of an export made at `time` ("hh:mm:ss"): the
// description in plain ASCII cut to 6 characters, a blank, the time's six
// digits, a blank and `tag` (SupportTag). The bank drops a support whose
// name it has seen that day, and two exports can share their description's
// start and their second: the tag keeps each export's name its own.
std::string SupportName(std::string_view description, std::string_view time, std::string_view tag);

// Six random letters and digits (from the system's random source) for the
// support name of one export.
std::string SupportTag();

// Every refusal of the flow, empty when it can be written.
std::vector<std::string> CheckCbiFlow(const CbiHeader& header, const std::vector<Receipt>& receipts,
                                      const CbiCompany& company);

// The file's bytes; empty when the check refuses the flow.
std::string BuildCbiFlow(const CbiHeader& header, const std::vector<Receipt>& receipts,
                         const CbiCompany& company, const rt::Date& created);

// Record length without the line end.
inline constexpr size_t kCbiRecordLength = 120;

}  // namespace riba

#endif  // ZUBO_RIBA_CBI_H_
