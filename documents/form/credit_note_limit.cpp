#include "documents/form/credit_note_limit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "documents/lines/giormag.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "documents/store/savedoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents::form {
namespace {

constexpr int kQtyDigits = 3;

std::string Quantity(double q) {
  const bool whole = rt::IsZero(q - rt::Round(q, 0), kQtyDigits);
  return rt::FormatItalian(q, whole ? 0 : kQtyDigits, true);
}

std::string Euro(double amount) { return "€ " + rt::FormatItalian(amount, 2, true); }

// What falls due of the header `heads` stands on, by its own figures.
double HeaderDue(const MOVIDOC& heads) {
  const DueAmounts due = DueAmountsOf(heads, {});
  return std::fabs(rt::Round(due.taxable + due.vat, 2));
}

// The other credit notes of the invoice's group: per item code what they
// took back, what they take off the invoice in all, and how many rows they
// hold.
struct Earlier {
  std::map<std::string, double> returned;
  double amount = 0;
  int rows = 0;
};

Earlier EarlierCreditNotes(MOVIDOC& heads, GIORMAG& lines, uint32_t invoiceRecno, uint32_t creditRecno) {
  Earlier earlier;
  heads.GoTo(invoiceRecno);
  const char side = CausaleSide(heads.CAUSALE());
  const std::string group = rt::AllTrim(heads.IDENTIPROT()).empty() ? heads.NUMPROT() : heads.IDENTIPROT();
  const std::string key = rt::PadL(rt::AllTrim(group), 12);
  if (!heads.SetOrder("IDENTIPROT")) return earlier;
  std::vector<std::pair<std::string, std::string>> notes;  // causale, protocol
  heads.Seek(db::Value(key));
  for (; heads.Found() && !heads.Eof() && heads.IDENTIPROT() == key; heads.Skip()) {
    const std::string c = heads.CAUSALE();
    if (heads.RecNo() == creditRecno || c.size() < 3 || c[0] != 'B' || CausaleSide(c) != side ||
        CausaleKind(c) != 'N')
      continue;
    notes.emplace_back(c, heads.NUMPROT());
    earlier.amount += HeaderDue(heads);
  }
  for (const auto& [causale, protocol] : notes) {
    if (!lines.SelectDocument(causale, protocol)) continue;
    for (; !lines.Eof(); lines.Skip()) {
      ++earlier.rows;
      if (rt::AllTrim(lines.NO_V()).empty()) earlier.returned[rt::AllTrim(lines.CODICE())] += lines.QTA();
    }
  }
  earlier.amount = rt::Round(earlier.amount, 2);
  return earlier;
}

}  // namespace

std::string CreditNoteExcess(uint32_t invoiceRecno, uint32_t creditRecno, const std::vector<RowEntry>& rows) {
  MOVIDOC heads({}, true, true);
  GIORMAG lines({}, true, true);
  if (!heads.IsOpen() || !lines.IsOpen() || !heads.GoTo(creditRecno) || heads.Eof()) {
    return "Non è possibile leggere la Nota di Credito: non è stata salvata.";
  }
  const double own = HeaderDue(heads);
  if (!heads.GoTo(invoiceRecno) || heads.Eof()) {
    return "Non è possibile leggere la fattura d'origine: la Nota di Credito non è stata salvata.";
  }
  const std::string invoice = rt::AllTrim(heads.NUMPROT());
  const double due = HeaderDue(heads);

  // Of each item the invoice sold: what it sold and what this credit note
  // takes back of it, a row typed into the credit note included. While the
  // credit note stands on its invoice's rows (their credit-note number still
  // blank), such a row holds what it takes back and the form what it sold;
  // once it has rows of its own, the invoice's hold what they sold again.
  std::map<uint32_t, double> opened;
  for (const RowEntry& r : rows) opened.emplace(r.recno, r.qtyOpen);
  std::map<std::string, double> sold, taken;
  std::map<std::string, std::string> names;
  if (lines.SelectDocument(heads.CAUSALE(), invoice)) {
    for (; !lines.Eof(); lines.Skip()) {
      const std::string code = rt::AllTrim(lines.CODICE());
      if (code.empty() || !rt::AllTrim(lines.NO_V()).empty() || !rt::AllTrim(lines.NPROT()).empty()) continue;
      const auto standing = opened.find(lines.RecNo());
      sold[code] += standing != opened.end() ? standing->second : lines.QTA();
    }
  }
  for (const RowEntry& r : rows) {
    if (r.state == 1 || r.state == 3 || !r.noV.empty() || !lines.GoTo(r.recno) || lines.Deleted()) continue;
    const std::string code = rt::AllTrim(lines.CODICE());
    if (code.empty()) continue;
    taken[code] += lines.QTA();
    names.emplace(code, rt::AllTrim(lines.DESCRIZ()));
  }
  Earlier earlier = EarlierCreditNotes(heads, lines, invoiceRecno, creditRecno);
  for (const auto& [code, qty] : sold) {
    const double before = earlier.returned[code];
    const double left = std::max(0.0, rt::Round(qty - before, kQtyDigits));
    if (rt::Round(taken[code] - left, kQtyDigits) <= 0) continue;
    std::string text = "La Nota di Credito rende " + Quantity(taken[code]) + " di [" + code + "] " + names[code] +
                       ", ma la fattura ne ha venduti " + Quantity(qty);
    if (!rt::IsZero(before, kQtyDigits)) {
      text += " e le note di credito precedenti ne hanno già resi " + Quantity(before);
    }
    return text + ".\rSe ne possono rendere al massimo " + Quantity(left) + ".";
  }

  // Each credit note rounds each row's amount (a discount taken off) and
  // its VAT on its own: pieces that together make the invoice's total may
  // add up to a cent more for each of those figures of the earlier ones.
  const double rounding = earlier.rows * 0.02;
  if (rt::Round(own + earlier.amount - due - rounding, 2) <= 0) return {};
  std::string text = "La Nota di Credito di " + Euro(own) + " supera quanto resta della fattura: " + Euro(due);
  if (earlier.amount > 0) text += " meno " + Euro(earlier.amount) + " delle note di credito precedenti";
  return text + ".\rLa Nota di Credito può essere al massimo di " +
         Euro(std::max(0.0, rt::Round(due - earlier.amount + rounding, 2))) + ".";
}

}  // namespace documents::form
