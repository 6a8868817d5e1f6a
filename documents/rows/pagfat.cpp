#include "documents/rows/pagfat.h"

#include <cstdlib>

#include "accounts/payment_entry_date.h"
#include "accounts/pnotad.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/lines/bank_collection.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/lines/payment_note.h"
#include "documents/lines/year_scope.h"
#include "documents/rows/payment_correction.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/payment_year.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "shell/guses.h"

namespace documents {
namespace {

constexpr unsigned kLockSeconds = 1;

std::string P12(std::string_view protocol) { return rt::PadL(rt::AllTrim(protocol), 12); }

// "incasso" or "pagamento": money coming in or going out.
std::string PaymentWord(std::string_view side, std::string_view kind) {
  const bool in = (side == "V" && kind != "N") || (side == "A" && kind == "N");
  return in ? "incasso" : "pagamento";
}

// The payments of a group: their sum and the last one met.
struct Group {
  int count = 0;
  double total = 0;
  uint32_t last = 0;
  double lastAmount = 0;
  rt::Date lastDate;
  std::string lastYear;
};

// The document's payments of every year from its own on (see
// document_payments.h). A correction replaces the last one of the working
// year; when the working year holds none, the last one of the later years,
// in its year: never is a payment named by no box added beside it.
Group ReadGroup(const Payment& p) {
  Group g;
  PaidDocument doc;
  doc.year = p.year;
  doc.numprot = p.numprot;
  doc.group = rt::AllTrim(p.identiprot).empty() ? p.numprot : p.identiprot;
  doc.number = p.numdoc;
  doc.date = p.datadoc;
  doc.causale = "P" + p.side + p.kind;
  const std::string working = shell::Glob().workingYear;
  bool ownYear = false;
  for (const PaymentRecord& r : PaymentsOf(doc).counted) {
    ++g.count;
    g.total += r.amount;
    if (ownYear && r.year != working) continue;
    ownYear = r.year == working;
    g.last = r.recno;
    g.lastAmount = r.amount;
    g.lastDate = r.date;
    g.lastYear = r.year;
  }
  g.total = rt::Round(g.total, 2);
  return g;
}

// The note of the invoice whose due dates the credit note `note` lowers,
// which its refund settles again; none when it lowers none.
std::optional<PaymentNote> CreditedInvoiceNote(const MOVIDOC& note, const rt::Date& date) {
  const uint32_t recno = CreditedInvoice(note);
  if (recno == 0) return std::nullopt;
  MOVIDOC t({}, true, true);
  if (!t.IsOpen() || !t.GoTo(recno) || t.Eof()) return std::nullopt;
  return PaymentNote{shell::SessionIdentity(), duedates::YearOfFolder(t.Folder()), t.NUMPROT(), t.NUMDOC(),
                     t.DATADOC(), date};
}

// A due date's payment as PAGFAT takes it: always one of its own.
Payment PaymentOf(const duedates::PaymentRequest& q) {
  return Payment{q.side,     q.kind,   q.subject,      q.amount, q.date, q.protocol,
                 q.identity, q.number, q.documentDate, true,     q.year, q.entryDate};
}

}  // namespace

std::string DESCRDOC(std::string_view kind) {
  if (kind == "O") return "ORDINE";
  if (kind == "D") return "DDT";
  if (kind == "F") return "FATTURA";
  if (kind == "N") return "NOTA DI CREDITO";
  return "";
}

std::optional<PaymentResult> PAGFAT(const Payment& p, const JournalProposal& journal) {
  if (rt::IsZero(p.amount, 2)) {
    shell::ERROR("L'importo del pagamento non può essere zero.");
    return std::nullopt;
  }
  const double amount = p.kind == "N" ? -p.amount : p.amount;
  const std::string word = PaymentWord(p.side, p.kind);
  // The document's payments and due dates may stand in a year another
  // workstation made after this one started.
  shell::RefreshYearList();
  const Group before = ReadGroup(p);
  bool correct = false;
  if (!p.instalment && before.last != 0 && !rt::IsZero(before.total, 2)) {
    const auto money = [](double v) { return "€ " + rt::FormatItalian(v, 2, false); };
    // Figures as the clerk types them: a credit note's are stored negated.
    const double sign = p.kind == "N" ? -1 : 1;
    // A payment of another year is named with it: that is where it is corrected.
    const std::string where =
        before.lastYear.empty() || before.lastYear == shell::Glob().workingYear ? "" : " nell'anno " + before.lastYear;
    if (before.count == 1) {
      correct = shell::ConfirmDefaultNo("Per questo documento risulta un " + word + " di " +
                                        money(sign * before.total) + ", registrato il " + rt::DTOC(before.lastDate) +
                                        where + "." + "\r" + "Se confermi verrà modificato" + where +
                                        ", altrimenti verrà " +
                                        "registrato un nuovo pagamento che si sommerà al preesistente." + "\r\r" +
                                        "Confermi ?");
    } else {
      // Only the last payment is corrected: the box says which one and what
      // the typed figure replaces, so that the sum after it is no surprise.
      const double lastTyped = sign * before.lastAmount;
      const double afterSum = rt::Round(sign * (before.total - before.lastAmount + amount), 2);
      correct = shell::ConfirmDefaultNo(
          "Per questo documento risultano " + std::to_string(before.count) + " pagamenti, per un " + word + " di " +
          money(sign * before.total) + "; l'ultimo è di " + money(lastTyped) + ", registrato il " +
          rt::DTOC(before.lastDate) + where + "." + "\r" + "Se confermi, l'ultimo pagamento passerà da " +
          money(lastTyped) + " a " + money(p.amount) + " (totale " + money(afterSum) + "), altrimenti verrà " +
          "registrato un nuovo pagamento di " + money(p.amount) + " che si sommerà ai preesistenti." + "\r\r" +
          "Confermi ?");
    }
  }
  // A correction keeps its payment's date and year; a new payment is dated
  // as typed and goes into the year of its date when that later year is made.
  std::string year = correct && !before.lastYear.empty() ? before.lastYear : shell::Glob().workingYear;
  if (!correct && !p.instalment) {
    const std::optional<std::string> asked = duedates::DocumentPaymentYear(p.date);
    if (!asked) return std::nullopt;
    year = *asked;
  }
  // The entry proposed after the payment must be one its year's registers
  // still take: asked before anything is written. A payment whose entry is
  // already stored keeps it. A corrected payment keeps its date, and so
  // does its entry: the entry's date is the payment record's, and a save
  // of one dated as typed on the box would move the payment there. A new
  // payment is its entry's header: it carries the registration date agreed
  // (the box told the clerk so) whether or not its entry is then saved; its
  // document and due dates keep the day the money came.
  rt::Date entryDate = p.entryDate.IsEmpty() ? p.date : p.entryDate;
  if (correct && !before.lastDate.IsEmpty()) entryDate = before.lastDate;
  const auto correctedHasEntry = [&] {
    const YearTables tables(year);
    MOVIDOC stored({}, true, true);
    return stored.GoTo(before.last) && !rt::AllTrim(stored.PNOTA()).empty();
  };
  if (journal && !(correct && correctedHasEntry())) {
    const std::optional<rt::Date> agreed = accounts::PaymentEntryDate(
        "P" + p.side + p.kind, duedates::TablesFolderOf(year), std::atoi(year.c_str()), entryDate);
    if (!agreed) return std::nullopt;
    entryDate = *agreed;
  }
  PaymentResult result;
  result.registered = amount;
  result.year = year;
  if (correct) {
    const std::optional<std::string> protocol =
        CorrectStoredPayment({year, before.last}, amount, static_cast<bool>(journal));
    if (!protocol) return std::nullopt;  // told
    result.recno = before.last;
    result.protocol = *protocol;
    result.corrected = true;
  } else {
    // The payment, its protocol and its journal entry all of one year.
    const YearTables tables(year);
    MOVIDOC w;
    if (!w.IsOpen()) return std::nullopt;  // the open check told the user
    // The counter may be wider than the protocol field: the number is
    // stored right-aligned in the field, as every protocol is.
    const std::optional<std::string> protocol =
        NPROT("1", [&w](long long n) { return journal::ProtocolHasLines(w.Folder(), n); });
    if (!protocol) return std::nullopt;  // NPROT told the user
    const std::string group = rt::AllTrim(p.identiprot).empty() ? P12(p.numprot) : P12(p.identiprot);
    const data::WriteResult written = data::AppendRecord(w, [&](db::DbServer&) {
      return w.CAUSALE("P" + p.side + p.kind) &&
             w.DCAUSAL(rt::Left(rt::Upper(word) + " " + DESCRDOC(p.kind), 30)) && w.NUMPROT(P12(*protocol)) &&
             w.DATAPROT(entryDate) && w.NUMDOC(p.numdoc) && w.DATADOC(p.datadoc) && w.NOME(p.nome) &&
             w.IMPORTO(amount) && w.IDENTIPROT(group);
    });
    if (written != data::WriteResult::kWritten) {
      NPROT("1", *protocol);
      shell::ERROR("Non è stato possibile registrare il pagamento.");
      return std::nullopt;
    }
    result.recno = w.RecNo();
    result.protocol = w.NUMPROT();  // as stored: what the payment's readers see
  }
  result.groupTotal = ReadGroup(p).total;
  if (journal) {
    const YearTables tables(year);
    MOVIDOC stored({}, true, true);
    stored.GoTo(result.recno);
    journal(result.recno, rt::AllTrim(stored.PNOTA()).empty() ? 0 : 2, entryDate, amount);
  }
  return result;
}

bool PayDocument(uint32_t recno, double amount, const rt::Date& date, const JournalProposal& journal,
                 MOVIDOC* header) {
  // The years as the data folder holds them now: another workstation may
  // have made the year that holds copies of the document's due dates.
  shell::RefreshYearList();
  // A payment a stopped program left unreconciled is settled first, so
  // that this one starts from due dates that follow every payment.
  RepairPaymentsOnOpening();
  // A note this payment leaves behind is completed by this program's next
  // payment, not only by the next start.
  const PaymentWork work;
  std::optional<MOVIDOC> own;
  MOVIDOC& doc = header != nullptr ? *header : own.emplace();
  if (!doc.IsOpen() || !doc.GoTo(recno) || doc.Eof()) return false;
  // What the payment is of, read from the header where it stands.
  const auto read = [&](Payment& p, std::optional<PaymentNote>& invoice) {
    const std::string causale = doc.CAUSALE();
    p.side = rt::SubStr(causale, 2, 1);
    p.kind = rt::SubStr(causale, 3, 1);
    p.nome = doc.NOME();
    p.amount = amount;
    p.date = date;
    p.numprot = doc.NUMPROT();
    p.identiprot = doc.IDENTIPROT();
    p.numdoc = doc.NUMDOC();
    p.datadoc = doc.DATADOC();
    p.year = duedates::YearOfFolder(doc.Folder());
    // A credit note's refund gives the customer back what the credit note
    // took off its invoice: the invoice is owed it again, and follows too.
    invoice = p.kind == "N" ? CreditedInvoiceNote(doc, date) : std::nullopt;
  };
  Payment p;
  std::optional<PaymentNote> invoice;
  read(p, invoice);
  // An invoice's or credit note's due dates follow its payment: until they
  // do, a note tells the next start to reconcile them should this program
  // stop between the payment and the reconciliation.
  const bool settles = p.kind == "F" || p.kind == "N";
  // The due dates the payment settles, the invoice's a refund frees
  // included, held in every year before anything is written: one another
  // workstation keeps refuses the payment, which would otherwise leave it
  // asking other than what is owed. They are held before the document, in
  // the order the bank's return file takes them, so that neither waits for
  // the other holding half of what it needs.
  duedates::SettlementHold dues;
  std::string kept = settles ? dues.Hold(p.numprot, p.datadoc, p.year) : std::string();
  if (kept.empty() && invoice) kept = dues.Hold(invoice->protocol, invoice->date, invoice->year);
  if (!kept.empty()) {
    shell::WARNING(kept + ":\rIl pagamento non è stato registrato.");
    return false;
  }
  // The header is locked before the payment is written, so that a refusal writes nothing.
  if (!data::LOCKR(doc, kLockSeconds)) {
    shell::WARNING(data::InUseMessage("Il documento è utilizzato da un altro operatore.", doc, recno) +
                   "\rIl pagamento non è stato registrato.");
    return false;
  }
  // Read again under the lock: another workstation may have deleted the
  // document while its form stood open here, and a payment of a document
  // that no longer exists would count for nothing.
  if (!doc.GoTo(recno) || doc.Deleted()) {
    data::UNLOCKR(doc);
    shell::WARNING("Il documento è stato eliminato da un altro operatore: il pagamento non è stato registrato.");
    return false;
  }
  // Nor does a payment go to due dates other than those held: a document
  // renumbered or redated meanwhile is paid again by the clerk.
  {
    Payment now;
    std::optional<PaymentNote> nowInvoice;
    read(now, nowInvoice);
    const bool sameInvoice = nowInvoice.has_value() == invoice.has_value() &&
                             (!invoice || (nowInvoice->protocol == invoice->protocol &&
                                           nowInvoice->date == invoice->date && nowInvoice->year == invoice->year));
    if (now.kind != p.kind || now.numprot != p.numprot || now.datadoc != p.datadoc || now.numdoc != p.numdoc ||
        !sameInvoice) {
      data::UNLOCKR(doc);
      shell::WARNING("Il documento è stato cambiato da un altro operatore: il pagamento non è stato registrato.");
      return false;
    }
    p = now;
  }
  const auto removeNotes = [&] {
    RemovePaymentNote(p.year, p.numprot);
    if (invoice) RemovePaymentNote(invoice->year, invoice->protocol);
  };
  if (settles && (!WritePaymentNote({shell::SessionIdentity(), p.year, p.numprot, p.numdoc, p.datadoc, date}) ||
                  (invoice && !WritePaymentNote(*invoice)))) {
    removeNotes();
    data::UNLOCKR(doc);
    shell::ERROR("Non è stato possibile scrivere la nota del pagamento nella cartella dell'anno: il pagamento non è "
                 "stato registrato.");
    return false;
  }
  const std::optional<PaymentResult> r = PAGFAT(p, shell::Glob().settings.autoC ? journal : JournalProposal());
  if (!r || rt::IsZero(r->registered, 2)) {
    // Nothing written: nothing to reconcile.
    if (settles) removeNotes();
    data::UNLOCKR(doc);
    return false;
  }
  doc.GoTo(recno);
  bool ok = true;
  if (rt::AllTrim(doc.IDENTIPROT()).empty()) ok = doc.IDENTIPROT(doc.NUMPROT());
  ok = ok && doc.DPAG(date);
  // An invoice or credit note is settled, or open again after a payment
  // corrected downward, by what covers it; its due dates follow, one at the
  // bank only with the clerk's yes.
  if (ok) {
    ok = settles ? SettleInvoice(doc, date, SettledBy::kDocumentPayment,
                                 duedates::PaymentLink(r->year, r->protocol))
                 : doc.Commit();
  }
  // A reconciliation that failed is left noted, for the next start to do.
  if (ok && settles) RemovePaymentNote(p.year, p.numprot);
  const uint32_t invoiceRecno = invoice ? CreditedInvoice(doc) : 0;
  data::UNLOCKR(doc);
  if (!ok) shell::ERROR("Il documento non è stato aggiornato con il pagamento.");
  if (invoiceRecno != 0) {
    // The refund raises what the invoice owes again: what the bank
    // collected twice on its receipts is its payment first, as far as it
    // now owes, the receipts keeping only the rest to give back.
    FollowInvoiceChange({}, invoiceRecno);
    if (SettleInvoiceAt(invoiceRecno, date)) RemovePaymentNote(invoice->year, invoice->protocol);
  }
  return true;
}

void RegisterPaymentService(const JournalProposal& journal) {
  duedates::SetPaymentService([journal](const duedates::PaymentRequest& q) -> double {
    // A payment is never written in a year before its document's: one of a
    // later year's document (a return file read on a desk still in the old
    // year) is that year's, named and numbered there. Otherwise it goes into
    // the year chosen for it, whole: a later year the clerk chose for a
    // settlement dated there, or the year a bank's collection fell due in.
    const YearScope in(duedates::PaymentYearFor(q.year, q.paymentYear));
    const std::optional<PaymentResult> r = PAGFAT(PaymentOf(q), q.accounting ? journal : JournalProposal());
    if (r && q.written) q.written(duedates::PaymentLink(r->year, r->protocol));
    return r ? r->registered : 0;
  });
  duedates::SetPaymentGroupQuery([](const duedates::PaymentRequest& q) {
    const Group g = ReadGroup(PaymentOf(q));
    duedates::PaymentGroupState state;
    state.count = g.count;
    state.total = g.total;
    return state;
  });
  duedates::SetDocumentCoverQuery([](const duedates::DocumentRef& doc) -> std::optional<duedates::DueCover> {
    MOVIDOC t(duedates::TablesFolderOf(doc.year), true, true);
    if (!t.IsOpen() || !t.GoTo(doc.recno) || t.Eof() || t.NUMPROT() != P12(doc.protocol)) return std::nullopt;
    return DueCoverOf(t);
  });
  duedates::SetDocumentSettlement([](const duedates::DocumentRef& doc, const rt::Date& date) {
    MOVIDOC t(duedates::TablesFolderOf(doc.year));
    if (!t.IsOpen()) return false;  // the open check told the user
    if (!t.GoTo(doc.recno) || t.Eof() || t.NUMPROT() != P12(doc.protocol)) return true;
    const char kind = CausaleKind(t.CAUSALE());
    if (kind != 'F' && kind != 'N') return true;
    // An invoice held by another workstation is told and no failure: its
    // state follows at its next payment or credit note.
    if (!data::LOCKR(t, kLockSeconds)) {
      shell::WARNING(data::InUseMessage("La fattura del pagamento è utilizzata da un altro operatore.", t) +
                     "\rIl suo stato non è stato aggiornato.");
      return true;
    }
    const bool ok = SettleInvoice(t, date);
    data::UNLOCKR(t);
    if (!ok) shell::ERROR("Lo stato della fattura " + rt::AllTrim(t.NUMDOC()) + " non è stato aggiornato.");
    return ok;
  });
}

}  // namespace documents
