// The payment schedule of a document and the e-invoice payment codes of an
// invoice payment term (CondizioniPagamento TP01/TP02/TP03 and
// ModalitaPagamento MP01-MP21).
//
// Contract:
// - Both open PAGAMEN shared and read-only and find the term by its code
//   exactly (lookups.h); counter-sale payment methods are never found.
// - Instalments: the first always exists (S01 empty or "0": at the document
//   date); each of S02-S12 with a non-zero day offset adds one, gaps
//   skipped. The terms code follows the instalments built: TP03 for a
//   description beginning "ANTICIP" (any case), else TP01 for two or more
//   instalments and TP02 for one.
// - Amounts: whole cents. Every instalment but the last takes its share cut
//   toward zero to the cent; the last takes the rest, so the schedule adds up
//   to the document total (amount + VAT) and no instalment has the opposite
//   sign of the amount split, however small it is. With IVA1SCA the whole VAT
//   falls on the first instalment and only the amount is split.
#ifndef ZUBO_TABLES_CORE_SCADPAG_H_
#define ZUBO_TABLES_CORE_SCADPAG_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace tables {

class PAGAMEN;

struct Instalment {
  std::string descrizione;  // PAGAMENTO as stored
  std::string terms;        // "TP01", "TP02", "TP03"
  std::string method;       // "MP01" ... "MP21"
  bool riba = false;
  bool fm = false;
  int days = 0;
  rt::Date due;
  double amount = 0;
  std::string bank;  // the collection IBAN; empty for none or the customer's bank
};

// The schedule of `code` for a document of `date`; empty when the code is
// not an invoice payment term.
std::vector<Instalment> SCADPAG(std::string_view code, const rt::Date& date, double amount, double vat);

struct PaymentCodes {
  std::string pagamento;  // as stored
  std::string bank;       // BANK as stored, markers included
  std::string terms;
  std::string method;     // empty when no description prefix matches
};
// The codes of `code`; four empty texts when it is not an invoice payment term.
PaymentCodes COD2PAGBA(std::string_view code);

// The building blocks, on the current record of a PAGAMEN:
// the day offsets of the instalments, in order (at least one);
std::vector<int> InstalmentDays(const PAGAMEN& term);
// the terms code for a description and a number of instalments;
std::string TermsCode(std::string_view pagamento, size_t instalments);
// the method code ("" when no prefix matches and riba is false);
std::string MethodCode(std::string_view pagamento, bool riba);
// the amounts of `n` instalments (the rule above);
std::vector<double> SplitInstalments(double amount, double vat, size_t n, bool vatOnFirst);
// the due date of an offset.
rt::Date DueDate(const rt::Date& date, int days, bool endOfMonth);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_SCADPAG_H_
