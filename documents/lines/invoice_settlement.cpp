#include "documents/lines/invoice_settlement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/bank_collection.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/giormag.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "documents/store/savedoc.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {
namespace {

constexpr unsigned kLockSeconds = 5;

std::string GroupKey(std::string_view group) { return rt::PadL(rt::AllTrim(group), 12); }

struct Cover {
  double paid = 0;
  double creditedDue = 0;  // of the credit notes, what falls due (split payment: no VAT)
  std::vector<duedates::CoverPayment> payments;
};

// What falls due of a stored document, by the decimals it was stored with.
// Its lines are read only under a document discount, the one case their
// groups change the figures.
DueAmounts StoredDueAmounts(const MOVIDOC& headers) {
  if (headers.SCONTO() <= 0) return DueAmountsOf(headers, {});
  return DueAmountsOf(headers,
                      RateGroups(headers.CAUSALE(), headers.NUMPROT(), StoredDecimals(headers), headers.Folder()));
}

// A document's payments (of every year from its own on) and, for an
// invoice, its credit notes (of its own year's group) less what each
// refunded (its own payments, of every year from its own on), sign aside.
Cover CoverOf(const MOVIDOC& headers, std::vector<PaymentRecord>* untold = nullptr) {
  const std::string causale = headers.CAUSALE();
  const char side = CausaleSide(causale);
  const char kind = CausaleKind(causale);
  double paid = 0, creditedDue = 0, refunded = 0;
  std::vector<duedates::CoverPayment> each;
  const DocumentPayments payments = PaymentsOf(PaidDocumentOf(headers));
  for (const PaymentRecord& p : payments.counted) {
    paid += p.amount;
    each.push_back({p.date, p.amount, duedates::PaymentLink(p.year, p.protocol)});
  }
  if (untold != nullptr) *untold = payments.untold;
  if (kind == 'F') {
    std::vector<std::pair<std::string, std::string>> notes;  // causale, protocol
    const std::string group = rt::AllTrim(headers.IDENTIPROT()).empty() ? headers.NUMPROT() : headers.IDENTIPROT();
    const std::string key = GroupKey(group);
    MOVIDOC t(headers.Folder(), true, true);
    if (t.IsOpen() && t.SetOrder("IDENTIPROT")) {
      t.Seek(db::Value(key));
      for (; t.Found() && !t.Eof() && t.IDENTIPROT() == key; t.Skip()) {
        const std::string c = t.CAUSALE();
        if (c.size() < 3 || c[0] == 'P' || CausaleSide(c) != side || CausaleKind(c) != 'N') continue;
        const DueAmounts due = StoredDueAmounts(t);
        const double noteDue = std::fabs(due.taxable + due.vat);
        creditedDue += noteDue;
        // A credit note refunded gives the customer the money back: what
        // it refunded no longer pays the invoice.
        double refund = 0;
        for (const PaymentRecord& r : PaymentsOf(PaidDocumentOf(t)).counted) refund += r.amount;
        refunded += std::min(rt::Round(std::fabs(refund), 2), rt::Round(noteDue, 2));
        notes.emplace_back(c, t.NUMPROT());
      }
    }
    // Credit notes round each row's amount and its VAT on their own: pieces
    // credited one by one may come to a few cents above the invoice (the
    // limit a credit note is held to allows two for each row): together
    // they take back the invoice whole, not a cent more that no due date
    // could give.
    const DueAmounts own = StoredDueAmounts(headers);
    const double total = rt::Round(std::fabs(own.taxable + own.vat), 2);
    const double over = rt::Round(creditedDue - total, 2);
    if (over > 0) {
      int rows = 0;
      GIORMAG lines(headers.Folder(), true, true);
      for (const auto& [noteCausale, protocol] : notes) {
        if (!lines.IsOpen() || !lines.SelectDocument(noteCausale, protocol)) continue;
        for (; !lines.Eof(); lines.Skip()) ++rows;
      }
      if (over <= rt::Round(0.02 * rows, 2)) creditedDue = total;
    }
    creditedDue = std::max(0.0, creditedDue - refunded);
  }
  return {rt::Round(std::fabs(paid), 2), rt::Round(creditedDue, 2), std::move(each)};
}

// What a document's payments hold beyond what it owes, told for the clerk
// to decide (a refund, or a credit note lowered): `excess` paid in more by
// its customer or supplier on an invoice, refunded in more on a credit note.
std::string ExcessText(const MOVIDOC& headers, double excess, double covered, double total) {
  const std::string causale = headers.CAUSALE();
  const bool sale = CausaleSide(causale) == 'V';
  const bool note = CausaleKind(causale) == 'N';
  const std::string who = std::string(sale ? "cliente " : "fornitore ") + rt::AllTrim(headers.NOME());
  const std::string document = std::string(note ? "la nota di credito n. " : "la fattura n. ") +
                               rt::AllTrim(headers.NUMDOC()) + " del " + rt::DTOC(headers.DATADOC());
  const auto euro = [](double v) { return "€ " + rt::FormatItalian(v, 2, true); };
  if (note) {
    return euro(excess) + (sale ? " restituiti in più al " : " restituiti in più dal ") + who + ": " + document +
           " è di " + euro(total) + ", i suoi rimborsi sono di " + euro(covered) + ".";
  }
  return euro(excess) + (sale ? " pagati in più dal " : " pagati in più al ") + who + ": " + document + " chiede " +
         euro(total) + ", i suoi pagamenti e le note di credito ne coprono " + euro(covered) + ".";
}

// What covers the document for its due dates: those of its payment plan
// less what its credit notes take off what falls due, as INSCAD was given
// them (the amounts by the decimals it was stored with), and its payments.
duedates::DueCover DueCoverOf(const MOVIDOC& headers, const Cover& cover, const DueAmounts& planned) {
  duedates::DueCover due;
  due.paid = cover.paid;
  due.payments = cover.payments;
  due.credited = cover.creditedDue;
  due.paymentCode = rt::AllTrim(headers.COD_PAG());
  due.taxable = planned.taxable;
  due.vat = planned.vat;
  due.year = duedates::YearOfFolder(headers.Folder());
  return due;
}

}  // namespace

duedates::DueCover DueCoverOf(const MOVIDOC& headers) {
  return DueCoverOf(headers, CoverOf(headers), StoredDueAmounts(headers));
}

double CoveredAmount(const MOVIDOC& headers) {
  const Cover c = CoverOf(headers);
  return rt::Round(c.paid + c.creditedDue, 2);
}

double DueTotalOf(const MOVIDOC& headers) {
  const DueAmounts due = StoredDueAmounts(headers);
  return rt::Round(due.taxable + due.vat, 2);
}

double CreditedDue(const MOVIDOC& headers) { return CoverOf(headers).creditedDue; }

bool SettleInvoice(MOVIDOC& headers, const rt::Date& date, SettledBy by, std::string_view payment) {
  // Its payments may stand in a year another workstation made after this
  // one started.
  shell::RefreshYearList();
  std::vector<PaymentRecord> untold;
  const Cover cover = CoverOf(headers, &untold);
  if (!untold.empty()) shell::WARNING(UntoldText(PaidDocumentOf(headers), untold));
  // Under split payment the customer owes the firm the total less the VAT
  // the public body pays to the Treasury; its credit notes alike.
  const double covered = rt::Round(cover.paid + cover.creditedDue, 2);
  const DueAmounts planned = StoredDueAmounts(headers);
  const double total = rt::Round(planned.taxable + planned.vat, 2);
  // Nothing paid nor credited settles nothing, whatever the total.
  const bool settled = rt::Round(covered, 2) > 0 && rt::Round(covered - std::fabs(total), 2) >= 0;
  const std::string state = rt::AllTrim(headers.STATO());
  bool ok = true;
  if (settled && state != "V") {
    ok = headers.STATO("V") && (!rt::AllTrim(headers.ST2()).empty() || headers.ST2("P"));
  } else if (!settled && state == "V") {
    ok = headers.STATO("R");
  }
  if (!ok || !headers.Commit()) return false;
  duedates::DueCover due = DueCoverOf(headers, cover, planned);
  due.askAtBank = by == SettledBy::kDocumentPayment;
  due.typed = std::string(payment);
  due.excessToldApart = true;
  duedates::SettlePaidDueDates(headers.NUMPROT(), headers.DATADOC(), due, date);
  // Paid beyond what it owes: nothing is refused for it, but the money is
  // the other party's, and the clerk decides what becomes of it.
  const double excess = rt::Round(std::min(cover.paid, covered - std::fabs(total)), 2);
  if (excess > 0) shell::WARNING(ExcessText(headers, excess, covered, std::fabs(total)));
  return true;
}

bool SettleInvoiceAt(uint32_t recno, const rt::Date& date, SettledBy by) { return SettleInvoiceIn({}, recno, date, by); }

bool SettleInvoiceIn(std::string_view folder, uint32_t recno, const rt::Date& date, SettledBy by) {
  MOVIDOC t(folder);
  if (!t.IsOpen() || !t.GoTo(recno) || t.Eof()) return false;
  if (!data::LOCKR(t, kLockSeconds)) {
    shell::WARNING(data::InUseMessage("La fattura correlata è utilizzata da un altro operatore.", t, recno) +
                   "\rIl suo stato non è stato aggiornato.");
    return false;
  }
  const bool ok = SettleInvoice(t, date, by);
  if (!ok) shell::ERROR("Lo stato della fattura " + rt::AllTrim(t.NUMDOC()) + " non è stato aggiornato.");
  data::UNLOCKR(t);
  return ok;
}

namespace {

// The invoices of `side` in the group `key` of `folder`'s documents ("":
// the working year's), in record order: an invoice not given a group yet
// heads the group of its own protocol (its credit notes are counted there,
// CoverOf).
std::vector<uint32_t> GroupInvoices(const std::string& key, char side, std::string_view folder = {}) {
  std::vector<uint32_t> invoices;
  MOVIDOC t(folder, true, true);
  if (!t.IsOpen() || !t.SetOrder("IDENTIPROT")) return invoices;
  const auto invoice = [&] {
    const std::string c = t.CAUSALE();
    return c.size() >= 3 && c[0] != 'P' && CausaleSide(c) == side && CausaleKind(c) == 'F';
  };
  t.Seek(db::Value(key));
  for (; t.Found() && !t.Eof() && t.IDENTIPROT() == key; t.Skip()) {
    if (invoice()) invoices.push_back(t.RecNo());
  }
  if (!t.SetOrder("PROTOCOLLO")) return invoices;
  t.Seek(db::Value(key));
  for (; t.Found() && !t.Eof() && t.NUMPROT() == key; t.Skip()) {
    if (invoice() && rt::AllTrim(t.IDENTIPROT()).empty()) invoices.push_back(t.RecNo());
  }
  std::sort(invoices.begin(), invoices.end());
  return invoices;
}

}  // namespace

bool SettleGroupInvoices(std::string_view group, char side, const rt::Date& date, MOVIDOC* held) {
  // The invoices' due dates have copies in every year the data folder holds
  // now, made since this program started maybe.
  shell::RefreshYearList();
  const std::string key = GroupKey(group);
  if (rt::AllTrim(key).empty()) return true;
  bool all = true;
  const uint32_t stood = held != nullptr ? held->RecNo() : 0;
  for (uint32_t recno : GroupInvoices(key, side)) {
    // A credit note lowered, the invoice owes again what the bank may have
    // collected twice: that money is its payment first.
    FollowInvoiceChange({}, recno);
    if (held == nullptr || !held->IsLocked(recno)) {
      all = SettleInvoiceAt(recno, date) && all;
      continue;
    }
    const bool ok = held->GoTo(recno) && SettleInvoice(*held, date);
    if (!ok) shell::ERROR("Lo stato della fattura " + rt::AllTrim(held->NUMDOC()) + " non è stato aggiornato.");
    all = ok && all;
  }
  if (held != nullptr) held->GoTo(stood);
  return all;
}

std::string HoldGroupInvoiceDues(std::string_view group, char side, duedates::SettlementHold& dues) {
  shell::RefreshYearList();
  const std::string key = GroupKey(group);
  if (rt::AllTrim(key).empty()) return {};
  MOVIDOC t({}, true, true);
  for (const uint32_t recno : GroupInvoices(key, side)) {
    if (!t.GoTo(recno) || t.Eof()) continue;
    if (std::string kept = dues.Hold(t.NUMPROT(), t.DATADOC(), duedates::YearOfFolder(t.Folder())); !kept.empty()) {
      return kept;
    }
  }
  return {};
}

uint32_t CreditedInvoice(const MOVIDOC& headers) {
  const std::string causale = headers.CAUSALE();
  const std::string key = GroupKey(headers.IDENTIPROT());
  if (causale.size() < 3 || CausaleKind(causale) != 'N' || rt::AllTrim(key).empty()) return 0;
  const std::vector<uint32_t> invoices = GroupInvoices(key, CausaleSide(causale), headers.Folder());
  return invoices.empty() ? 0 : invoices.front();
}

}  // namespace documents
