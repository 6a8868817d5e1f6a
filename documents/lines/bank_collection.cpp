#include "documents/lines/bank_collection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/table_folders.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/invoice_settlement.h"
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

// The bank's money is written in the year its outcome was recorded in, as
// the return file wrote the bank's payments there: the working year is that
// year's while it is written.
class BankYearScope {
 public:
  explicit BankYearScope(const std::string& year)
      : year_(shell::Glob().workingYear), folder_(shell::Glob().yearFolder), folders_(data::CurrentTableFolders()) {
    if (year == year_) return;
    shell::Glob().workingYear = year;
    shell::Glob().yearFolder = shell::YearFolderOf(folders_.data, year);
    data::SetTableFolders({folders_.data, folders_.program, shell::Glob().yearFolder});
    switched_ = true;
  }
  ~BankYearScope() {
    if (!switched_) return;
    shell::Glob().workingYear = year_;
    shell::Glob().yearFolder = folder_;
    data::SetTableFolders(folders_);
  }
  BankYearScope(const BankYearScope&) = delete;
  BankYearScope& operator=(const BankYearScope&) = delete;

 private:
  std::string year_, folder_;
  data::TableFolders folders_;
  bool switched_ = false;
};

// The working year's payment record `link` names (PaymentLink); false when
// it is not there.
bool SeekBankPayment(MOVIDOC& t, const std::string& link) {
  const std::string year = shell::Glob().workingYear;
  if (!t.IsOpen() || !link.starts_with(year) || !t.SetOrder("PROTOCOLLO")) return false;
  t.Seek(db::Value(link.substr(year.size())));
  return t.Found() && !t.Eof() && t.CAUSALE().starts_with("P");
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
  MOVIDOC t;
  if (link.empty() || !SeekBankPayment(t, link)) return std::nullopt;
  if (!data::LOCKR(t, kBankLockSeconds)) {
    shell::WARNING(data::InUseMessage("Il pagamento della banca è utilizzato da un altro operatore.", t, t.RecNo()));
    return false;
  }
  const bool ok = t.IMPORTO(rt::Round(t.IMPORTO() + amount, 2)) && t.Commit();
  data::UNLOCKR(t);
  return ok;
}

// Writes `fields` on the receipt's standing record under its lock, and on
// its copies; false (the clerk told) when it is held or not written.
bool WriteReceipt(const BankReceipt& r, const std::function<bool(duedates::TODO&)>& fields, bool reopened) {
  const std::unique_ptr<duedates::TODO> t = duedates::OpenAgenda(r.record.year, false);
  if (!t->IsOpen() || !t->GoTo(r.record.recno)) return false;
  if (!data::LOCKR(*t, kBankLockSeconds)) {
    shell::WARNING(data::InUseMessage(BankReceiptName(r) + " è utilizzata da un altro operatore:\r"
                                                           "va sistemata dall'agenda.",
                                      *t, r.record.recno));
    return false;
  }
  bool ok = fields(*t) && t->Commit();
  std::string why;
  // Open again, it stands in the later years' agendas as the carry-over
  // would have put it there.
  if (ok && reopened) why = duedates::CarryForward(*t, r.record.year);
  data::UNLOCKR(*t);
  if (ok && t->GoTo(r.record.recno)) {
    const std::string copies = duedates::KeepCopiesAlike(*t, r.record.year);
    why += (why.empty() || copies.empty() ? "" : "\r") + copies;
  }
  if (!why.empty()) shell::WARNING(why);
  if (!ok) shell::ERROR(BankReceiptName(r) + " non è stata aggiornata.");
  return ok;
}

}  // namespace

std::vector<BankReceipt> BankReceiptsOf(const data::DataTable& payment) {
  std::vector<BankReceipt> out;
  const std::string group = rt::AllTrim(payment.Text("IDENTIPROT")).empty() ? payment.Text("NUMPROT")
                                                                             : payment.Text("IDENTIPROT");
  const rt::Date documentDate = BankDayOf(payment, "DATADOC");
  if (rt::AllTrim(group).empty()) return out;
  // The invoice's due dates start in its own year, or in the working
  // year's agenda for one the working year does not reach back to.
  const std::string documentYear = std::to_string(documentDate.Year());
  const std::string working = shell::Glob().workingYear;
  const std::string from =
      !documentDate.IsEmpty() && documentYear < working && duedates::AgendaYear(documentYear) ? documentYear : working;
  for (const std::vector<duedates::DueRecord>& records :
       duedates::InstalmentsOf(false, duedates::ProtocolKey(group), std::nullopt, documentDate, from)) {
    const duedates::DueRecord standing = duedates::StandingOf(records).record;
    const std::unique_ptr<duedates::TODO> t = duedates::OpenAgenda(standing.year, true);
    if (!t->IsOpen() || !t->GoTo(standing.recno)) continue;
    const std::string outcome = rt::AllTrim(t->NFLUE());
    if (rt::RTrim(t->CAT()) != duedates::kRiBa || t->OK() != duedates::kSettled || rt::AllTrim(t->RBOK()) != "R" ||
        outcome.empty()) {
      continue;
    }
    out.push_back({standing, t->DATA(), duedates::AskedAmount(*t), std::fabs(t->IMPINC()), t->IDINC(),
                   rt::AllTrim(t->PROTRI()), outcome, rt::Left(working, 2) + rt::Left(outcome, 2)});
  }
  std::stable_sort(out.begin(), out.end(), [](const BankReceipt& a, const BankReceipt& b) { return a.due < b.due; });
  return out;
}

std::string CollectedTwiceRefusal(const std::vector<BankReceipt>& receipts) {
  const std::string working = shell::Glob().workingYear;
  for (const BankReceipt& r : receipts) {
    if (r.twice <= 0) continue;
    const std::string collected = BankReceiptName(r) + " è stata incassata dalla banca (esito n. " + r.outcome +
                                  ") quando era già pagata: il suo incasso (" + BankEuro(r.twice) + ")";
    if (r.outcomeYear != working && !duedates::AgendaYear(r.outcomeYear)) {
      return collected + " va registrato come pagamento della fattura nell'anno " + r.outcomeYear +
             ", in cui è stato letto l'esito, che non si trova.\rIl pagamento non è stato modificato.";
    }
    const BankYearScope in(r.outcomeYear);
    MOVIDOC t({}, true, true);
    if (!r.payment.empty() && SeekBankPayment(t, r.payment)) {
      if (const rt::Date printed = EntryPrintedOn(t); !printed.IsEmpty()) {
        return collected + " va aggiunto al pagamento della banca, il cui movimento contabile è stato stampato "
                           "definitivamente il " +
               rt::DTOC(printed) + ".\rIl pagamento non è stato modificato.";
      }
    }
  }
  return {};
}

void WriteCollectedTwice(const std::vector<BankReceipt>& receipts) {
  std::string told;
  for (const BankReceipt& r : receipts) {
    if (r.twice <= 0) continue;
    const std::unique_ptr<duedates::TODO> t = duedates::OpenAgenda(r.record.year, true);
    if (!t->IsOpen() || !t->GoTo(r.record.recno)) continue;
    std::optional<duedates::DocumentRef> found;
    const double written = std::min(r.twice, OwedBy(*t, found));
    if (written <= 0 || !found) continue;
    MOVIDOC doc(duedates::TablesFolderOf(found->year), true, true);
    if (!doc.IsOpen() || !doc.GoTo(found->recno)) continue;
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
    std::string link = r.payment;
    q.written = [&](const std::string& payment) { link = payment; };
    {
      const BankYearScope in(r.outcomeYear);
      const std::optional<bool> raised = RaiseBankPayment(link, written);
      if (raised == false) continue;
      if (!raised) {
        link.clear();
        const std::optional<double> paid = duedates::PAGFAT(q);
        if (!paid || rt::IsZero(*paid, 2)) continue;
      }
    }
    const double left = rt::Round(r.twice - written, 2);
    WriteReceipt(r, [&](duedates::TODO& k) { return k.KeepBankCollection(left, link); }, false);
    told += "\r" + BankReceiptName(r) + ", incassata dalla banca: " + BankEuro(written) +
            " sono ora registrati come pagamento della fattura.";
  }
  if (!told.empty()) shell::IMSG(told.substr(1));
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
  return "Questo è l'incasso della banca per la Ri.Ba. n. " + rt::AllTrim(r.number) + " del " + rt::DTOC(r.due) +
         " (" + BankEuro(r.amount) + ", esito n. " + r.outcome +
         "): la ricevuta tornerà da incassare per quanto non più pagato, di nuovo presentabile.";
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

std::optional<PaymentChange> ConfirmPaymentLowered(const data::DataTable& payment, double amount) {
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
