// CALCG: the running totals of a document built line by line without the
// document form (the automatic creation), classified by the same rules as
// the form's recalculation; SAVEDOC stores them in the new header.
//
// Contract:
// - Each call adds one stored line (GIORMAG, current record) to `totals`;
//   nothing is remembered between calls, so every line is classified by its
//   own TIPO.
// - Net amount: TOTSCN of LISTUFF, QTA and the discount chain SCONTO, to the
//   cent. It always goes to `importo`, to the VAT group of the line's
//   rate (a new group appended after the others when the rate is new) and
//   to the group of its VAT code.
// - Sales side "V": no item code -> fmag; "C" -> mater; "I" -> mater and
//   COSTO_S x QTA to costo; "P" -> nocos and COSTO_S x QTA to conocos; "S" ->
//   spese and to cospe COSTO_S x QTA, or the net amount when COSTO_S is 0.
//   Purchase side "A": only "S" lines, to spese. Any other side adds to the
//   taxable and the groups only.
#ifndef ZUBO_DOCUMENTS_STORE_CALCG_H_
#define ZUBO_DOCUMENTS_STORE_CALCG_H_

#include <string>
#include <vector>

#include "data/datatable.h"

namespace documents {

struct VatGroup {
  double rate = 0;
  double taxable = 0;
  std::string code{};  // the VAT code of a group by code; blank in a group by rate
  friend bool operator==(const VatGroup&, const VatGroup&) = default;
};

struct DocTotals {
  double fmag = 0;     // lines without item code
  double mater = 0;    // items and complex items
  double nocos = 0;    // services
  double spese = 0;    // expenses
  double costo = 0;    // cost of the items
  double conocos = 0;  // cost of the services
  double cospe = 0;    // cost of the expenses
  double importo = 0;  // taxable total
  std::vector<VatGroup> vat;    // by rate: the header's VAT
  std::vector<VatGroup> codes;  // by VAT code: a document discount is taken from each, as the invoice does
  std::vector<std::string> codeNames;  // the VAT code of each group of `codes`
};

DocTotals& CALCG(const data::DataTable& line, DocTotals& totals, char side);

// A rate's taxable amount less the document discount (a percentage), to
// the cent: as the invoice's summary by rate and the e-invoice state it.
double DiscountedTaxable(double taxable, double discount);

// One group of an invoice's VAT summary, or one VAT code's part of it: the
// taxable amount less the document discount and its VAT, to the cent.
struct SummaryGroup {
  std::string code;
  double rate = 0;
  double taxable = 0;
  double vat = 0;
};

// The VAT summary of an invoice from its amounts by VAT code (`byCode`,
// before the document discount): the codes of a rate above zero stand in
// one group, named by the first of them, since the header stores its VAT by
// rate and nothing the invoice states sets them apart; a zero rate keeps
// each code apart (its own nature and legal reference). Each group's
// taxable is its amount less `discount` (a percentage) to the cent, its VAT
// taxable x rate / 100 to the cent: every print, file and total of the
// document takes its figures from here.
std::vector<SummaryGroup> InvoiceSummary(const std::vector<VatGroup>& byCode, double discount);

// The same figures shared out over the VAT codes, in `byCode`'s order, for
// what books each code apart (the journal): each code's part of its group's
// taxable and VAT to the cent, the parts adding up to the group's figures.
std::vector<SummaryGroup> SummaryByCode(const std::vector<VatGroup>& byCode, double discount);

// The VAT of the groups: the sum over the rates of taxable x rate / 100, each
// rounded to the cent (half a cent up).
double VatOfGroups(const std::vector<VatGroup>& groups);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_CALCG_H_
