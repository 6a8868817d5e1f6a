#include "documents/lines/bank_collection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/lines/year_scope.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/due_document.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {
namespace {

constexpr unsigned kBankLockSeconds = 5;

std::string BankEuro(double amount) { return "€ " + rt::FormatItalian(amount, 2, true); }

rt::Date BankDayOf(const data::DataTable& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

std::string BankReceiptName(const BankReceipt& r) {
  return "La Ri.Ba. n. " + rt::AllTrim(r.number) + " del " + rt::DTOC(r.due) + " (" + BankEuro(r.amount) + ")";
}

// The receipt's bank's payment, named as the clerk is asked about it.
std::string BankPaymentName(const BankReceipt& r) {
  return "Questo è l'incasso della banca per la Ri.Ba. n. " + rt::AllTrim(r.number) + " del " + rt::DTOC(r.due) +
         " (" + BankEuro(r.amount) + ", esito n. " + r.outcome + ")";
}

// The year whose documents hold the payment `link` names (PaymentLink).
std::string LinkYear(const std::string& link) { return link.size() > 4 ? link.substr(0, 4) : std::string(); }

// `t`, opened in the documents of the year `link` names, on the payment
// record it names; false when it is not there.
bool SeekBankPayment(MOVIDOC& t, const std::string& link) {
  const std::string year = LinkYear(link);
  if (year.empty() || !t.IsOpen() || !t.SetOrder("PROTOCOLLO")) return false;
  t.Seek(db::Value(link.substr(year.size())));
  return t.Found() && !t.Eof() && t.CAUSALE().starts_with("P");
}

// The documents of `link`'s year, where the bank's payment it names stands.
std::string LinkFolder(const std::string& link) { return duedates::TablesFolderOf(LinkYear(link)); }

// The bank's money is written in the year its receipt fell due in when
// that has a folder, else in the year its outcome was recorded in, as the
// return file writes the bank's payments; in its invoice's year when that
// is a later one (never a year before its invoice's).
std::string WrittenYear(const BankReceipt& r) {
  const std::string own = r.due.IsEmpty() ? std::string() : std::to_string(r.due.Year());
  const std::string year = !own.empty() && own != r.outcomeYear && duedates::AgendaYear(own) ? own : r.outcomeYear;
  return r.documentYear > year && duedates::AgendaYear(r.documentYear) ? r.documentYear : year;
}

// What the invoice of `receipt` still owes (found in `found`); 0 when it is
// not found.
double OwedBy(const duedates::TODO& receipt, std::optional<duedates::DocumentRef>& found) {
  found = duedates::FindDueDocument(duedates::DueDocumentKeyOf(receipt));
  if (!found) return 0;
  MOVIDOC doc(duedates::TablesFolderOf(found->year), true, true);
  if (!doc.IsOpen() || !doc.GoTo(found->recno) || doc.RecNo() != found->recno) return 0;
  return std::max(0.0, rt::Round(std::fabs(DueTotalOf(doc)) - CoveredAmount(doc), 2));
}

// The bank's payment `link` raised by `amount`: whether it was written (the
// clerk is told of a held one); nullopt when it is not there.
std::optional<bool> RaiseBankPayment(const std::string& link, double amount) {
  if (link.empty() || !duedates::AgendaYear(LinkYear(link))) return std::nullopt;
  MOVIDOC t(LinkFolder(link));
  if (!SeekBankPayment(t, link)) return std::nullopt;
  if (!data::LOCKR(t, kBankLockSeconds)) {
    shell::WARNING(data::InUseMessage("Il pagamento della banca è utilizzato da un altro operatore.", t, t.RecNo()));
    return false;
  }
  const bool ok = t.IMPORTO(rt::Round(t.IMPORTO() + amount, 2)) && t.Commit();
  data::UNLOCKR(t);
  return ok;
}

// A receipt's standing record held to be written: under a lock of its own,
// or through the table by which this process holds it already (the road
// that writes the bank's money holds its invoice's due dates,
// HeldDueDates), which keeps its lock and goes back to the record it stood on.
class ReceiptHold {
 public:
  ReceiptHold() = default;
  explicit ReceiptHold(std::unique_ptr<duedates::TODO> own) : own_(std::move(own)), t_(own_.get()) {}
  explicit ReceiptHold(duedates::TODO* held) : t_(held), at_(held->RecNo()) {}
  ReceiptHold(ReceiptHold&& o) noexcept
      : own_(std::move(o.own_)), t_(std::exchange(o.t_, nullptr)), at_(std::exchange(o.at_, 0)) {}
  ReceiptHold& operator=(ReceiptHold&&) = delete;
  ~ReceiptHold() { Release(); }

  explicit operator bool() const { return t_ != nullptr; }
  duedates::TODO& operator*() const { return *t_; }
  duedates::TODO* operator->() const { return t_; }
  void Release() {
    if (own_) data::UNLOCKR(*own_);
    if (at_ != 0 && t_ != nullptr) t_->GoTo(at_);
    at_ = 0;
  }

 private:
  std::unique_ptr<duedates::TODO> own_;
  duedates::TODO* t_ = nullptr;
  uint32_t at_ = 0;  // where the held table stood
};

// The receipt's standing record, opened to be written and held; empty when
// it cannot be, the words naming who holds it, followed by `then`, in
// `inUse` when another desk does.
ReceiptHold HoldReceipt(const BankReceipt& r, const std::string& then, std::string& inUse) {
  std::unique_ptr<duedates::TODO> t = duedates::OpenAgenda(r.record.year, false);
  if (!t->IsOpen()) return {};
  if (duedates::TODO* held = duedates::HeldDueDates::Holder(t->Path(), r.record.recno)) {
    ReceiptHold hold(held);
    return held->GoTo(r.record.recno) ? std::move(hold) : ReceiptHold();
  }
  if (!t->GoTo(r.record.recno)) return {};
  if (data::LOCKR(*t, kBankLockSeconds)) return ReceiptHold(std::move(t));
  inUse = data::InUseMessage(BankReceiptName(r) + " è utilizzata da un altro operatore:\r" + then, *t, r.record.recno);
  return {};
}

// Writes `fields` on the receipt `t` holds (HoldReceipt), lets it go, and
// brings its copies alike; false (the clerk told) when not written.
bool WriteHeldReceipt(ReceiptHold& t, const BankReceipt& r, const std::function<bool(duedates::TODO&)>& fields,
                      bool reopened) {
  bool ok = fields(*t) && t->Commit();
  std::string why;
  // Open again, it stands in the later years' agendas as the carry-over
  // would have put it there.
  if (ok && reopened) why = duedates::CarryForward(*t, r.record.year);
  if (ok && t->GoTo(r.record.recno)) {
    const std::string copies = duedates::KeepCopiesAlike(*t, r.record.year);
    why += (why.empty() || copies.empty() ? "" : "\r") + copies;
  }
  t.Release();
  if (!why.empty()) shell::WARNING(why);
  if (!ok) shell::ERROR(BankReceiptName(r) + " non è stata aggiornata.");
  return ok;
}

// Writes `fields` on the receipt's standing record under its lock, and on
// its copies; false (the clerk told) when it is held or not written.
bool WriteReceipt(const BankReceipt& r, const std::function<bool(duedates::TODO&)>& fields, bool reopened) {
  std::string inUse;
  ReceiptHold t = HoldReceipt(r, "va sistemata dall'agenda.", inUse);
  if (!inUse.empty()) shell::WARNING(inUse);
  return t && WriteHeldReceipt(t, r, fields, reopened);
}

// An invoice (or a credit note) a payment counts for.
struct PaidInvoice {
  std::string year;
  std::string protocol;  // NUMPROT: what its due dates carry
  rt::Date date;         // DATADOC
};

// The documents the payment record `payment` counts for (document_payments.h),
// whatever group they share with the documents they came from: those of its
// group, or of the protocol that is its group, of its side and kind, in its
// year and the earlier ones. A payment no document counts names by its
// group the one of that protocol, as it always did.
std::vector<PaidInvoice> InvoicesPaidBy(const data::DataTable& payment) {
  const std::string year = duedates::YearOfFolder(payment.Folder());
  const uint32_t recno = payment.RecNo();
  const std::string causale = payment.Text("CAUSALE");
  const std::string group = rt::PadL(
      rt::AllTrim(rt::AllTrim(payment.Text("IDENTIPROT")).empty() ? payment.Text("NUMPROT") : payment.Text("IDENTIPROT")),
      12);
  std::vector<PaidInvoice> out;
  if (rt::AllTrim(group).empty() || causale.size() < 3) return out;
  for (const std::string& y : duedates::YearsBackFrom(year)) {
    MOVIDOC t(duedates::TablesFolderOf(y), true, true);
    for (const auto& [order, field] : {std::pair{"IDENTIPROT", "IDENTIPROT"}, std::pair{"PROTOCOLLO", "NUMPROT"}}) {
      if (!t.IsOpen() || !t.SetOrder(order)) continue;
      t.Seek(db::Value(group));
      for (; t.Found() && !t.Eof() && t.Text(field) == group; t.Skip()) {
        const std::string c = t.CAUSALE();
        if (c.size() < 3 || c[0] == 'P' || c.substr(1, 2) != causale.substr(1, 2)) continue;
        const bool known = std::any_of(out.begin(), out.end(), [&](const PaidInvoice& i) {
          return i.year == y && i.protocol == t.NUMPROT() && i.date == t.DATADOC();
        });
        const std::vector<PaymentRecord> counted = PaymentsOf(PaidDocumentOf(t)).counted;
        if (!known && std::any_of(counted.begin(), counted.end(),
                                  [&](const PaymentRecord& p) { return p.year == year && p.recno == recno; })) {
          out.push_back({y, t.NUMPROT(), t.DATADOC()});
        }
      }
    }
  }
  if (out.empty()) {
    const rt::Date date = BankDayOf(payment, "DATADOC");
    const std::string own = date.IsEmpty() ? year : std::to_string(date.Year());
    out.push_back({own < year && duedates::AgendaYear(own) ? own : year, group, date});
  }
  return out;
}

}  // namespace

std::string CollectedTwiceRefusal(const std::vector<BankReceipt>& receipts) {
  const std::string working = shell::Glob().workingYear;
  for (const BankReceipt& r : receipts) {
    if (r.twice <= 0) continue;
    const std::string collected = BankReceiptName(r) + " è stata incassata dalla banca (esito n. " + r.outcome +
                                  ") quando era già pagata: il suo incasso (" + BankEuro(r.twice) + ")";
    const std::string year = WrittenYear(r);
    if (year != working && !duedates::AgendaYear(year)) {
      return collected + " va registrato come pagamento della fattura nell'anno " + year +
             ", in cui è stato letto l'esito, che non si trova.\rIl pagamento non è stato modificato.";
    }
    if (r.payment.empty() || !duedates::AgendaYear(LinkYear(r.payment))) continue;
    MOVIDOC t(LinkFolder(r.payment), true, true);
    if (SeekBankPayment(t, r.payment)) {
      if (const rt::Date printed = EntryPrintedOn(t); !printed.IsEmpty()) {
        return collected + " va aggiunto al pagamento della banca, il cui movimento contabile è stato stampato "
                           "definitivamente il " +
               rt::DTOC(printed) + ".\rIl pagamento non è stato modificato.";
      }
    }
  }
  return {};
}

bool WriteCollectedTwice(const std::vector<BankReceipt>& receipts) {
  std::string told;
  for (const BankReceipt& r : receipts) {
    if (r.twice <= 0) continue;
    // The receipt is held while its money is written, and what it keeps of
    // the bank's money, and the payment it names, read again under that
    // hold: a return file still writing the bank's payment of it holds it,
    // and another desk's writing of the same money is seen.
    std::string inUse;
    ReceiptHold t =
        HoldReceipt(r,
                    "i " + BankEuro(r.twice) + " incassati dalla banca restano sulla ricevuta, da registrare a mano "
                    "come pagamento della fattura.",
                    inUse);
    if (!inUse.empty()) shell::WARNING(inUse);
    if (!t) continue;
    const double twice = rt::Round(std::fabs(t->IMPINC()), 2);
    std::optional<duedates::DocumentRef> found;
    const double written = std::min(twice, OwedBy(*t, found));
    MOVIDOC doc(duedates::TablesFolderOf(found ? found->year : r.record.year), true, true);
    if (written <= 0 || !found || !doc.IsOpen() || !doc.GoTo(found->recno)) continue;
    const std::string causale = t->CAUSALE();
    duedates::PaymentRequest q;
    q.side = rt::SubStr(causale, 2, 1);
    q.kind = rt::SubStr(causale, 3, 1);
    q.subject = rt::RTrim(doc.NOME());
    q.amount = written;
    q.date = r.due;
    q.protocol = doc.NUMPROT();
    q.identity = rt::AllTrim(doc.IDENTIPROT()).empty() ? doc.NUMPROT() : doc.IDENTIPROT();
    q.number = doc.NUMDOC();
    q.documentDate = doc.DATADOC();
    q.year = found->year;
    std::string link = t->IDINC();
    q.written = [&](const std::string& payment) { link = payment; };
    bool paid = true;
    {
      const YearScope in(WrittenYear(r));
      const std::optional<bool> raised = RaiseBankPayment(link, written);
      if (!raised) {
        link.clear();
        const std::optional<double> amount = duedates::PAGFAT(q);
        paid = amount && !rt::IsZero(*amount, 2);
      }
      paid = paid && raised != false;
    }
    if (!paid) continue;
    const double left = rt::Round(twice - written, 2);
    WriteHeldReceipt(t, r, [&](duedates::TODO& k) { return k.KeepBankCollection(left, link); }, false);
    told += "\r" + BankReceiptName(r) + ", incassata dalla banca: " + BankEuro(written) +
            " sono ora registrati come pagamento della fattura.";
  }
  if (!told.empty()) shell::IMSG(told.substr(1));
  return !told.empty();
}

namespace {

// The receipts the bank collected of `invoices`.
std::vector<BankReceipt> ReceiptsOfInvoices(const std::vector<PaidInvoice>& invoices) {
  std::vector<BankReceipt> out;
  const std::string working = shell::Glob().workingYear;
  for (const PaidInvoice& invoice : invoices) {
    // The invoice's due dates start in its own year, or in the working
    // year's agenda for one the working year does not reach back to.
    const std::string from = duedates::AgendaYear(invoice.year) ? invoice.year : working;
    for (const std::vector<duedates::DueRecord>& records :
         duedates::InstalmentsOf(false, duedates::ProtocolKey(invoice.protocol), std::nullopt, invoice.date, from)) {
      const duedates::DueRecord standing = duedates::StandingOf(records).record;
      const std::unique_ptr<duedates::TODO> t = duedates::OpenAgenda(standing.year, true);
      if (!t->IsOpen() || !t->GoTo(standing.recno)) continue;
      const std::string outcome = rt::AllTrim(t->NFLUE());
      if (rt::RTrim(t->CAT()) != duedates::kRiBa || t->OK() != duedates::kSettled || rt::AllTrim(t->RBOK()) != "R" ||
          outcome.empty()) {
        continue;
      }
      out.push_back({standing, t->DATA(), duedates::AskedAmount(*t), std::fabs(t->IMPINC()), t->IDINC(),
                     rt::AllTrim(t->PROTRI()), outcome, rt::Left(working, 2) + rt::Left(outcome, 2), invoice.year});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const BankReceipt& a, const BankReceipt& b) { return a.due < b.due; });
  return out;
}

}  // namespace

std::vector<BankReceipt> BankReceiptsOf(const data::DataTable& payment) {
  return ReceiptsOfInvoices(InvoicesPaidBy(payment));
}

bool FollowInvoiceChange(std::string_view folder, uint32_t recno) {
  MOVIDOC t(folder, true, true);
  if (!t.IsOpen() || !t.GoTo(recno) || t.Eof() || t.Deleted()) return false;
  const std::vector<BankReceipt> receipts =
      ReceiptsOfInvoices({{duedates::YearOfFolder(t.Folder()), t.NUMPROT(), t.DATADOC()}});
  if (const std::string refusal = CollectedTwiceRefusal(receipts); !refusal.empty()) {
    shell::WARNING(refusal.substr(0, refusal.rfind('\r')) + "\rVa registrato a mano come pagamento della fattura.");
    return false;
  }
  return WriteCollectedTwice(receipts);
}

bool ReturnRefundedBankMoney(std::string_view folder, uint32_t recno, double refunded) {
  MOVIDOC invoice(folder, true, true);
  if (!invoice.IsOpen() || !invoice.GoTo(recno) || invoice.Eof() || invoice.Deleted() ||
      CausaleKind(invoice.CAUSALE()) != 'F') {
    return false;
  }
  // No more than the refund made its payment, nor than the invoice is now
  // paid beyond what it owes: what it still owes keeps the bank's money.
  double left = std::min(rt::Round(std::fabs(refunded), 2),
                         rt::Round(CoveredAmount(invoice) - std::fabs(DueTotalOf(invoice)), 2));
  if (left <= 0) return false;
  std::vector<BankReceipt> receipts =
      ReceiptsOfInvoices({{duedates::YearOfFolder(invoice.Folder()), invoice.NUMPROT(), invoice.DATADOC()}});
  std::string told;
  // The latest first: the refund's recording wrote the earliest first.
  for (auto r = receipts.rbegin(); r != receipts.rend() && left > 0; ++r) {
    if (r->payment.empty() || !duedates::AgendaYear(LinkYear(r->payment))) continue;
    const std::string kept = "l'incasso della banca resta pagamento della fattura e va sistemato a mano.";
    std::string inUse;
    ReceiptHold t = HoldReceipt(*r, kept, inUse);
    if (!inUse.empty()) shell::WARNING(inUse);
    if (!t) continue;
    // Read again under the hold: what the receipt keeps and the payment it names.
    const std::string link = t->IDINC();
    const double twice = rt::Round(std::fabs(t->IMPINC()), 2);
    if (link.empty() || !duedates::AgendaYear(LinkYear(link))) continue;
    MOVIDOC bank(LinkFolder(link));
    if (!SeekBankPayment(bank, link)) continue;
    if (const rt::Date printed = EntryPrintedOn(bank); !printed.IsEmpty()) {
      shell::WARNING(BankPaymentName(*r) + ": il suo movimento contabile è stato stampato definitivamente il " +
                     rt::DTOC(printed) + ",\r" + kept);
      continue;
    }
    if (!data::LOCKR(bank, kBankLockSeconds)) {
      shell::WARNING(data::InUseMessage("Il pagamento della banca è utilizzato da un altro operatore:\r" + kept, bank,
                                        bank.RecNo()));
      continue;
    }
    const double paid = rt::Round(std::fabs(bank.IMPORTO()), 2);
    const double back = std::min({left, paid, rt::Round(duedates::AskedAmount(*t) - twice, 2)});
    // One that records nothing any more, without an entry, goes: the
    // receipt names no payment, as before the refund.
    const bool gone = rt::Round(paid - back, 2) <= 0 && rt::AllTrim(bank.PNOTA()).empty();
    const bool written = back > 0 && (gone ? bank.Delete() && bank.Commit()
                                           : bank.IMPORTO(rt::Round(bank.IMPORTO() - back, 2)) && bank.Commit());
    data::UNLOCKR(bank);
    if (!written) continue;
    left = rt::Round(left - back, 2);
    WriteHeldReceipt(t, *r, [&](duedates::TODO& k) { return k.KeepBankCollection(twice + back, gone ? "" : link); },
                     false);
    told += "\r" + BankReceiptName(*r) + ", incassata dalla banca: " + BankEuro(back) +
            " non sono più pagamento della fattura e restano incassati due volte, da restituire.";
  }
  if (!told.empty()) shell::IMSG(told.substr(1));
  return !told.empty();
}

std::optional<BankReceipt> BankPaymentOf(const data::DataTable& payment, const std::vector<BankReceipt>& receipts) {
  const std::string link =
      duedates::PaymentLink(duedates::YearOfFolder(payment.Folder()), payment.Text("NUMPROT"));
  for (const BankReceipt& r : receipts) {
    if (!link.empty() && r.payment == link) return r;
  }
  return std::nullopt;
}

std::string BankPaymentQuestion(const BankReceipt& r) {
  return BankPaymentName(r) + ": la ricevuta tornerà da incassare per quanto non più pagato, di nuovo presentabile.";
}

bool GiveBack(const BankReceipt& r) {
  return WriteReceipt(
      r,
      [](duedates::TODO& k) {
        return k.OK(duedates::kOpen) && k.DATA_OK(rt::Date()) && k.KeepOwnPayment(0) && k.NFLUP("") &&
               k.NFLUR("") && k.KeepBankCollection(0, "");
      },
      true);
}

void FollowPaymentChange(const std::vector<BankReceipt>& receipts, const std::optional<BankReceipt>& bankPayment) {
  std::vector<BankReceipt> others;
  for (const BankReceipt& r : receipts) {
    if (!bankPayment || !(r.record == bankPayment->record)) others.push_back(r);
  }
  if (bankPayment) GiveBack(*bankPayment);
  WriteCollectedTwice(others);
}

std::optional<PaymentChange> ConfirmPaymentChange(const data::DataTable& payment, double amount) {
  const double before = std::fabs(payment.Num("IMPORTO"));
  const double raised = rt::Round(std::fabs(amount) - before, 2);
  if (raised > 0) {
    // Raised, the bank's payment would count as collected by the bank money
    // it never collected: the clerk hears whose payment it is first.
    const std::optional<BankReceipt> bank = BankPaymentOf(payment, BankReceiptsOf(payment));
    if (bank && !shell::ConfirmDefaultNo(BankPaymentName(*bank) + ": portandolo da " + BankEuro(before) + " a " +
                                         BankEuro(std::fabs(amount)) + ", " + BankEuro(raised) +
                                         " risulterebbero incassati dalla banca, che non li ha incassati.\rL'incasso "
                                         "sarà modificato. Confermi ?")) {
      return std::nullopt;
    }
    return PaymentChange{};
  }
  std::optional<PaymentChange> change = PaymentLoweredUnderHold(payment, amount);
  if (change && change->bankPayment &&
      !shell::ConfirmDefaultNo(BankPaymentQuestion(*change->bankPayment) + "\rL'incasso sarà modificato. Confermi ?")) {
    return std::nullopt;
  }
  return change;
}

std::optional<PaymentChange> PaymentLoweredUnderHold(const data::DataTable& payment, double amount) {
  if (rt::Round(std::fabs(amount) - std::fabs(payment.Num("IMPORTO")), 2) >= 0) return PaymentChange{};
  PaymentChange change{BankReceiptsOf(payment), std::nullopt};
  change.bankPayment = BankPaymentOf(payment, change.receipts);
  if (const std::string refusal = CollectedTwiceRefusal(change.receipts); !refusal.empty()) {
    shell::ERROR(refusal);
    return std::nullopt;
  }
  return change;
}

}  // namespace documents
