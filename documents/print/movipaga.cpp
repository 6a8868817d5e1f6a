#include "documents/print/movipaga.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "accounts/payment_entry_date.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/lines/bank_collection.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/lines/payment_note.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_document.h"
#include "duedates/core/payment_year.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "registry/anagrafi.h"
#include "registry/lookups.h"
#include "shell/guses.h"
#include "tables/core/scadpag.h"
#include "ui/date_typing.h"
#include "ui/form_look.h"

namespace documents {

namespace {

PaymentEntryProposal& Proposal() {
  static PaymentEntryProposal proposal;
  return proposal;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Plain number text with the Italian comma; empty for zero.
std::string Plain(double v) {
  if (rt::IsZero(v, 2)) return "";
  return rt::StrTran(rt::FormatFixed(rt::Round(v, 2), 2), ".", ",");
}

std::string Prefix(const std::string& letter) {
  if (letter == "O") return "Ordine n° ";
  if (letter == "D") return "DDT n° ";
  if (letter == "F") return "Fattura n° ";
  if (letter == "N") return "Nota di credito n° ";
  return "Documento n° ";
}

// The widest amount a document's amount field holds, with its thousands
// points: "999.999.999,99".
constexpr int kAmountCharacters = 14;
// The totals are sums of such amounts, a credit note's negative: wider than
// any one amount ("-9.999.999.999,99"), and never cut to a length.
constexpr int kTotalCharacters = 17;

// An amount box as wide as the widest amount, so that no digit is ever cut
// off; a read-only box shows a total.
QLineEdit* Amount(const char* name, bool readOnly) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight);
  e->setReadOnly(readOnly);
  if (!readOnly) e->setMaxLength(kAmountCharacters);
  e->setFixedWidth(ui::FieldWidthFor(*e, readOnly ? kTotalCharacters : kAmountCharacters));
  return e;
}

// What a record of the party's documents adds to the window: a payment
// what it paid, an invoice or credit note of the side what falls due of it,
// as its due dates and its state count it (under split payment the VAT the
// public body pays the State is not the party's to pay).
struct PartyEntry {
  bool taken = false;
  bool payment = false;
  double invoiced = 0;
  double paid = 0;
};

PartyEntry EntryOf(const MOVIDOC& docs, const std::string& side) {
  PartyEntry e;
  const std::string c = docs.CAUSALE();
  e.payment = rt::Left(c, 2) == "P" + side;
  if (!e.payment && c != "B" + side + "F" && c != "B" + side + "N") return e;
  e.taken = true;
  if (e.payment) {
    e.paid = pricing::TOTSCN(docs.IMPORTO() + docs.IVA(), 1, docs.SCONTO());
  } else {
    const double due = std::fabs(DueTotalOf(docs));
    e.invoiced = rt::SubStr(c, 3, 1) == "N" ? -due : due;
  }
  return e;
}

// What the party invoiced and what it paid in `year`'s documents; taken
// when it holds any.
PartyEntry YearTotals(const std::string& year, const std::string& side, const std::string& key) {
  PartyEntry totals;
  MOVIDOC t(duedates::TablesFolderOf(year), true, true);
  if (!t.IsOpen() || !t.SetOrder("NOME")) return totals;
  t.OrderScope(db::DbServer::kTop, db::Value(key));
  t.OrderScope(db::DbServer::kBottom, db::Value(key));
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    const PartyEntry e = EntryOf(t, side);
    totals.taken = totals.taken || e.taken;
    totals.invoiced += e.invoiced;
    totals.paid += e.paid;
  }
  return totals;
}

// A document the corrected payment settles again, in the folder of its
// year, with the note that stands for its settlement until it is done.
struct PaidDocumentRef {
  std::string folder;
  uint32_t recno = 0;
  SettledBy by = SettledBy::kDocument;
  PaymentNote note;
};

// The invoices and credit notes whose payment the record `payment` stands
// on is (PaymentsOf: in its own year, or an earlier one whose document it
// pays), found by its group or, written without its document's number and
// date, by the protocol it carries as group; for a credit note also the
// invoice whose due dates it lowers (CreditedInvoice: of its group, or
// numbered by it when the invoice carries no group of its own), whose cover
// its refund changes.
std::vector<PaidDocumentRef> DocumentsPaidBy(const MOVIDOC& payment, const rt::Date& date) {
  std::vector<PaidDocumentRef> out;
  const std::string causale = payment.CAUSALE();
  const char side = CausaleSide(causale);
  const char kind = CausaleKind(causale);
  const std::string group = payment.IDENTIPROT();
  if ((kind != 'F' && kind != 'N') || rt::AllTrim(group).empty()) return out;
  const std::string own = duedates::YearOfFolder(payment.Folder());
  const uint32_t recno = payment.RecNo();
  const auto add = [&](const std::string& year, const std::string& folder, const MOVIDOC& t, SettledBy by) {
    for (const PaidDocumentRef& r : out) {
      if (r.folder == folder && r.recno == t.RecNo()) return;
    }
    out.push_back({folder, t.RecNo(), by,
                   PaymentNote{shell::SessionIdentity(), year, t.NUMPROT(), t.NUMDOC(), t.DATADOC(), date}});
  };
  for (const std::string& year : duedates::YearsBackFrom(own)) {
    const std::string folder = duedates::TablesFolderOf(year);
    MOVIDOC t(folder, true, true);
    std::vector<uint32_t> credited;  // the credit notes it refunds
    for (const auto& [order, field] : {std::pair{"IDENTIPROT", "IDENTIPROT"}, std::pair{"PROTOCOLLO", "NUMPROT"}}) {
      if (!t.IsOpen() || !t.SetOrder(order)) continue;
      t.Seek(db::Value(group));
      for (; t.Found() && !t.Eof() && t.Text(field) == group; t.Skip()) {
        const std::string c = t.CAUSALE();
        if (CausaleClass(c) == 'P' || CausaleSide(c) != side || CausaleKind(c) != kind) continue;
        const std::vector<PaymentRecord> counted = PaymentsOf(PaidDocumentOf(t)).counted;
        if (std::none_of(counted.begin(), counted.end(),
                         [&](const PaymentRecord& p) { return p.year == own && p.recno == recno; })) {
          continue;
        }
        add(year, folder, t, SettledBy::kDocumentPayment);
        if (kind == 'N') credited.push_back(t.RecNo());
      }
    }
    for (const uint32_t note : credited) {
      if (!t.GoTo(note)) continue;
      if (const uint32_t invoice = CreditedInvoice(t); invoice != 0 && t.GoTo(invoice)) {
        add(year, folder, t, SettledBy::kDocument);
      }
    }
  }
  return out;
}

// What the other payments of the documents the payment `payment` stands on
// pays come to now, its own left out.
double OthersNow(const MOVIDOC& payment) {
  const std::string own = duedates::YearOfFolder(payment.Folder());
  const uint32_t recno = payment.RecNo();
  double sum = 0;
  for (const PaidDocumentRef& r : DocumentsPaidBy(payment, payment.DATAPROT())) {
    if (r.by != SettledBy::kDocumentPayment) continue;
    MOVIDOC t(r.folder, true, true);
    if (!t.IsOpen() || !t.GoTo(r.recno) || t.Eof()) continue;
    for (const PaymentRecord& p : PaymentsOf(PaidDocumentOf(t)).counted) {
      if (p.year != own || p.recno != recno) sum += p.amount;
    }
  }
  return rt::Round(sum, 2);
}

}  // namespace

std::optional<double> OtherPayments(MOVIDOC& docs, const std::string& numprot) {
  const db::DbState state = docs.SaveState();
  docs.ClearScope();
  docs.SetOrder("PROTOCOLLO");
  std::optional<double> others;
  if (docs.Seek(db::Value(numprot)) && docs.NUMPROT() == numprot && !docs.Deleted()) others = OthersNow(docs);
  docs.RestoreState(state);
  return others;
}

void SetPaymentEntryProposal(PaymentEntryProposal proposal) { Proposal() = std::move(proposal); }

void OfferPaymentEntry(QWidget* owner, MOVIDOC& docs, const rt::Date& date, double amount, double before) {
  const bool automatic = shell::Glob().settings.autoC && Proposal();
  const bool stored = !rt::AllTrim(docs.PNOTA()).empty();
  if (!stored || rt::IsZero(amount - before, 2)) {
    if (automatic) Proposal()(owner, docs, date, amount, false);
    return;
  }
  // The stored entry follows the new amount on disk before it is proposed,
  // so that the books keep the payment whether the clerk saves the
  // proposal or leaves it.
  if (automatic && FollowEntryAmount(docs, before, amount)) {
    Proposal()(owner, docs, date, amount, true);
    return;
  }
  const std::optional<double> held = EntryDebitTotal(docs);
  shell::WARNING(EntryKeptNotice(docs, held, amount));
  if (automatic && held && rt::IsZero(*held - std::fabs(before), 2)) Proposal()(owner, docs, date, amount, true);
}

PaymentView BuildPaymentView(MOVIDOC& docs, const std::string& side, const std::string& party) {
  PaymentView view;
  view.party = party;
  const db::DbState state = docs.SaveState();
  docs.SetOrder("NOME");
  const std::string key = registry::NomeKey(party);
  docs.OrderScope(db::DbServer::kTop, db::Value(key));
  docs.OrderScope(db::DbServer::kBottom, db::Value(key));
  for (docs.GoTop(); !docs.Eof(); docs.Skip()) {
    const PartyEntry e = EntryOf(docs, side);
    if (!e.taken) continue;
    PaymentRow row;
    row.numprot = docs.NUMPROT();
    row.label = Prefix(rt::SubStr(docs.CAUSALE(), 3, 1)) + rt::AllTrim(docs.NUMDOC());
    row.payment = e.payment;
    row.paid = e.paid;
    row.invoiced = e.invoiced;
    row.date = e.payment ? docs.DATAPROT() : docs.DATADOC();
    view.paid += e.paid;
    view.invoiced += e.invoiced;
    const rt::Date prot = docs.DATAPROT();
    row.sortKey = (prot.IsEmpty() ? std::string("0000") : rt::PadL(std::to_string(prot.Year()), 4, "0")) +
                  docs.NUMDOC();
    view.rows.push_back(row);
  }
  docs.RestoreState(state);
  // What the party owes: an invoice of one year may be paid in the next,
  // so every year the data folder holds counts. Each other year is a line
  // of its own, so that what the window lists adds up to its balance.
  shell::RefreshYearList();
  const std::string own = duedates::YearOfFolder(docs.Folder());
  for (const std::vector<std::string>& years : {duedates::YearsBackFrom(own), duedates::YearsFrom(own)}) {
    for (size_t i = 1; i < years.size(); ++i) {
      const PartyEntry e = YearTotals(years[i], side, key);
      if (!e.taken) continue;
      PaymentRow row;
      row.label = "Anno " + years[i];
      row.invoiced = rt::Round(e.invoiced, 2);
      row.paid = rt::Round(e.paid, 2);
      row.sortKey = rt::PadL(years[i], 4, "0");
      view.invoiced += row.invoiced;
      view.paid += row.paid;
      view.rows.push_back(row);
    }
  }
  std::stable_sort(view.rows.begin(), view.rows.end(),
                   [](const PaymentRow& a, const PaymentRow& b) { return a.sortKey < b.sortKey; });
  view.invoiced = rt::Round(view.invoiced, 2);
  view.paid = rt::Round(view.paid, 2);
  view.balance = rt::Round(view.invoiced - view.paid, 2);
  return view;
}

namespace {

constexpr unsigned kLockSeconds = 5;

std::string Euro(double v) { return "€ " + rt::FormatItalian(v, 2, false); }

// What changed of the payment `docs` stands on since the window read it as
// `seen`; "" when nothing did.
std::string ChangedSince(const PaymentSeen& seen, const MOVIDOC& docs) {
  std::string what;
  const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  if (docs.DATAPROT() != seen.date) {
    add("la data è passata dal " + rt::DTOC(seen.date) + " al " + rt::DTOC(docs.DATAPROT()));
  }
  if (!rt::IsZero(docs.IMPORTO() - seen.amount, 2)) {
    add("l'importo è passato da " + Euro(seen.amount) + " a " + Euro(docs.IMPORTO()));
  }
  return what;
}

// A payment re-dated into a later year that is made belongs whole to that
// year, its journal entry with it: this window only re-dates the record it
// holds, so the clerk is sent to the road that records it there.
std::string LaterYearRoad(const rt::Date& date) {
  return "La modifica non è stata salvata: il pagamento resta com'era. Per registrarlo nell'anno " +
         std::to_string(date.Year()) + ", eliminarlo dai documenti e registrarlo di nuovo sul suo documento con la "
         "nuova data (\"Incasso\", o \"Saldo\" sulla nota di credito).";
}

void TellChanged(const PaymentSeen& seen, const std::string& what, bool deleted) {
  shell::WARNING("Il pagamento del " + rt::DTOC(seen.date) + " è stato cambiato da un altro operatore: " + what +
                 ".\rLa modifica non è stata salvata" + (deleted ? "." : ": il pagamento è mostrato com'è ora."));
}

// The documents a corrected payment settles, each held under its record
// lock in a table of its own year's folder until the correction ends.
class HeldDocuments {
 public:
  ~HeldDocuments() {
    for (const std::unique_ptr<MOVIDOC>& t : tables_) data::UNLOCKR(*t);
  }

  // Holds the document of `r`; told, naming who holds it, when another
  // workstation does. A document deleted meanwhile leaves nothing to settle.
  bool Hold(const PaidDocumentRef& r) {
    auto t = std::make_unique<MOVIDOC>(r.folder);
    if (!t->IsOpen() || !t->GoTo(r.recno) || t->Eof()) return true;
    if (!data::LOCKR(*t, kLockSeconds)) {
      shell::WARNING(data::InUseMessage("Il documento n. " + rt::AllTrim(t->NUMDOC()) + " del " +
                                            rt::DTOC(t->DATADOC()) + " è utilizzato da un altro operatore.",
                                        *t, r.recno) +
                     "\rIl pagamento non è stato modificato: riprovare il salvataggio più tardi.");
      return false;
    }
    if (!t->GoTo(r.recno) || t->Deleted()) {
      data::UNLOCKR(*t);
      return true;
    }
    refs_.push_back(r);
    tables_.push_back(std::move(t));
    return true;
  }

  // Each document held settled by what covers it now, the payment `link`
  // named as the one typed on the document it pays; its note removed once
  // settled, left for the next repair otherwise.
  void Settle(const rt::Date& date, const std::string& link) {
    for (size_t i = 0; i < tables_.size(); ++i) {
      const PaidDocumentRef& r = refs_[i];
      MOVIDOC& t = *tables_[i];
      const bool typed = r.by == SettledBy::kDocumentPayment;
      if (SettleInvoice(t, date, r.by, typed ? link : std::string())) {
        RemovePaymentNote(r.note.year, r.note.protocol);
      } else {
        shell::ERROR("Lo stato della fattura " + rt::AllTrim(t.NUMDOC()) + " non è stato aggiornato.");
      }
    }
  }

  const std::vector<PaidDocumentRef>& Refs() const { return refs_; }

 private:
  std::vector<PaidDocumentRef> refs_;
  std::vector<std::unique_ptr<MOVIDOC>> tables_;
};

// Whether the payment `docs` stands on may be written as `amount` over the
// other payments of its documents: as the window read them (`seen`), or
// changed since and the clerk, told how, says Yes (No the default). `checked`
// takes what the clerk judged, for the write to hold it to.
bool OthersConfirmed(const MOVIDOC& docs, const PaymentSeen& seen, double amount, PaymentSeen& checked) {
  if (!seen.others) return true;
  const double now = OthersNow(docs);
  if (rt::IsZero(now - *seen.others, 2)) return true;
  checked.others = now;
  return shell::ConfirmDefaultNo(
      "Gli altri pagamenti del documento n. " + rt::AllTrim(docs.NUMDOC()) + " del " + rt::DTOC(docs.DATADOC()) +
      " sono cambiati dopo la lettura: erano " + Euro(std::fabs(*seen.others)) + ", ora sono " +
      Euro(std::fabs(now)) + " (da un altro operatore).\rCon questo pagamento il documento risulterà pagato per " +
      Euro(std::fabs(now + amount)) + ".\r\rSalvare comunque la modifica ?");
}

// Writes the payment `docs` stands on with `date` and `amount`, reading it
// again under its lock: changed since the window read it (`seen`), nothing
// is written. When it `changed`, the documents it pays follow it as they
// follow their own payment's correction: each held first, so that a form
// open on one elsewhere refuses the correction before anything is written,
// then noted, so that a program stopped before their due dates follow
// leaves them to the next start. What the bank collected follows the
// payment (`bank`, asked before anything is held, then read again under
// the holds) while they are held, before they are settled.
// The payment's registration date `entryDate` (empty: `date`) is the date
// its record takes; its stored entry's lines, when `moveEntry`, take it with
// it, held before anything is written.
PaymentSave WriteHeld(MOVIDOC& docs, const PaymentSeen& seen, const rt::Date& date, const rt::Date& entryDate,
                      double amount, bool changed, bool moveEntry, const PaymentChange& bank) {
  const rt::Date registered = entryDate.IsEmpty() ? date : entryDate;
  PaymentWork work;
  // The due dates of the documents it settles again, in every year, are
  // held before the documents, as a payment taken holds them: one another
  // workstation keeps refuses the correction before anything is written,
  // instead of being left asking what is no longer owed.
  duedates::SettlementHold dues;
  HeldDocuments paid;
  if (changed) {
    const std::vector<PaidDocumentRef> refs = DocumentsPaidBy(docs, date);
    for (const PaidDocumentRef& r : refs) {
      if (const std::string kept = dues.Hold(r.note.protocol, r.note.date, r.note.year); !kept.empty()) {
        shell::WARNING(kept + ":\rIl pagamento non è stato modificato: riprovare il salvataggio più tardi.");
        return PaymentSave::kHeld;
      }
    }
    for (const PaidDocumentRef& r : refs) {
      if (!paid.Hold(r)) return PaymentSave::kHeld;
    }
    // The clerk judged the other payments as `seen` holds them: another
    // one written since (before the hold) would be counted unseen.
    if (seen.others && !rt::IsZero(OthersNow(docs) - *seen.others, 2)) {
      shell::WARNING("Gli altri pagamenti del documento sono cambiati di nuovo mentre si salvava.\rLa modifica "
                     "non è stata salvata: il pagamento è mostrato com'è ora.");
      return PaymentSave::kChanged;
    }
  }
  const auto removeNotes = [&] {
    for (const PaidDocumentRef& r : paid.Refs()) RemovePaymentNote(r.note.year, r.note.protocol);
  };
  // What the bank collected is read again once the documents are held: a
  // return file recorded while the clerk was asked is seen.
  const std::optional<PaymentChange> held = changed ? PaymentLoweredUnderHold(docs, amount) : bank;
  if (!held) return PaymentSave::kNotSaved;
  std::optional<HeldEntryLines> entryLines;
  if (moveEntry) {
    entryLines.emplace(docs, registered);
    if (!entryLines->Held()) {
      shell::WARNING(entryLines->Refusal() + "\rRiprovare il salvataggio più tardi.");
      return PaymentSave::kLocked;
    }
  }
  const std::vector<PaidDocumentRef>& refs = paid.Refs();
  if (!std::all_of(refs.begin(), refs.end(), [](const PaidDocumentRef& r) { return WritePaymentNote(r.note); })) {
    removeNotes();
    shell::ERROR("Non è stato possibile scrivere la nota del pagamento nella cartella dell'anno: il pagamento non è "
                 "stato modificato.");
    return PaymentSave::kNotSaved;
  }
  // Only the payment's own date and amount change: its document's number
  // and date name the document it pays.
  std::string since;
  const data::WriteResult w = data::UpdateRecord(docs, [&](db::DbServer&) {
    since = ChangedSince(seen, docs);
    return since.empty() && docs.DATAPROT(registered) && docs.IMPORTO(amount);
  });
  if (w != data::WriteResult::kWritten) {
    removeNotes();
    if (w == data::WriteResult::kDeleted || !since.empty()) {
      const bool deleted = w == data::WriteResult::kDeleted;
      TellChanged(seen, deleted ? "è stato eliminato" : since, deleted);
      return PaymentSave::kChanged;
    }
    if (w == data::WriteResult::kLocked) {
      shell::WARNING(data::InUseMessage("Il documento è utilizzato da un altro operatore !", docs) +
                     "\rRiprovare il salvataggio più tardi.");
      return PaymentSave::kLocked;
    }
    return PaymentSave::kFailed;
  }
  if (entryLines && !entryLines->Date(registered)) {
    shell::ERROR("Le voci del movimento contabile del pagamento non hanno preso la data " + rt::DTOC(registered) +
                 ":\rcorreggerle in Prima Nota.");
  }
  const uint32_t stood = docs.RecNo();
  FollowPaymentChange(held->receipts, held->bankPayment);
  paid.Settle(date, duedates::PaymentLink(duedates::YearOfFolder(docs.Folder()), docs.NUMPROT()));
  docs.GoTo(stood);
  return PaymentSave::kSaved;
}

// The registration date of a saved payment's entry, where its registers
// still take it: for a stored entry re-dated, in the register that entry is
// posted in; for none, the entry offered after the save when entries are
// proposed. nullopt, the clerk told, when nothing is to be written.
std::optional<rt::Date> EntryDateAgreed(const MOVIDOC& docs, const rt::Date& date, bool redated) {
  const bool stored = !rt::AllTrim(docs.PNOTA()).empty();
  const bool proposed = shell::Glob().settings.autoC && Proposal() && !stored;
  if (!proposed && !(stored && redated)) return date;
  const std::string folder = docs.Folder();
  const int year = std::atoi(duedates::YearOfFolder(folder).c_str());
  return stored ? accounts::EntryDateAfterPrint(rt::AllTrim(docs.TIPOCAU()), folder, year, date)
                : accounts::PaymentEntryDate(docs.CAUSALE(), folder, year, date);
}

}  // namespace

PaymentSave SavePayment(MOVIDOC& docs, const std::string& numprot, const PaymentSeen& seen, rt::Date date,
                        double amount, rt::Date* printed, rt::Date* entryDate) {
  if (date.IsEmpty()) date = rt::Date::Today();
  // The paid document and its due dates may stand in a year another
  // workstation made after this one started.
  shell::RefreshYearList();
  // A payment this program left unsettled is completed first, so that this
  // one starts from due dates that follow every payment.
  RepairPaymentsOnOpening();
  const db::DbState state = docs.SaveState();
  docs.ClearScope();
  docs.SetOrder("PROTOCOLLO");
  const bool found = docs.Seek(db::Value(numprot)) && docs.NUMPROT() == numprot && !docs.Deleted();
  PaymentSave result = PaymentSave::kFailed;
  PaymentSeen checked = seen;
  const std::string before = found ? ChangedSince(seen, docs) : "è stato eliminato";
  const bool redated = found && docs.DATAPROT() != date;
  // A payment dated outside the year that holds it (written so by an
  // earlier version, or kept there on the clerk's Yes) is asked about at
  // every save, as a date retyped is: saving it unretyped never moves it.
  const bool outsideItsYear =
      found && !date.IsEmpty() && std::to_string(date.Year()) != duedates::YearOfFolder(docs.Folder());
  const bool changed = found && (redated || !rt::IsZero(docs.IMPORTO() - amount, 2));
  const rt::Date held = changed && before.empty() ? EntryPrintedOn(docs) : rt::Date();
  if (!before.empty()) {
    TellChanged(seen, before, !found);
    result = PaymentSave::kChanged;
  } else if (!held.IsEmpty()) {
    if (printed != nullptr) *printed = held;
    result = PaymentSave::kPrinted;
  } else if ((redated || outsideItsYear) && !duedates::PaymentYearConfirmed(date, LaterYearRoad(date))) {
    result = PaymentSave::kRefused;
  } else if (const std::optional<rt::Date> agreed = EntryDateAgreed(docs, date, redated); !agreed) {
    result = PaymentSave::kRefused;
  } else if (changed && !OthersConfirmed(docs, seen, amount, checked)) {
    result = PaymentSave::kNotSaved;
  } else if (const std::optional<PaymentChange> bank = ConfirmPaymentChange(docs, amount); !bank) {
    result = PaymentSave::kNotSaved;
  } else {
    if (entryDate != nullptr) *entryDate = *agreed;
    // The payment record is its entry's header: it takes the agreed
    // registration date, and a stored entry's lines move with it now; the
    // due dates it settles take the typed day.
    const bool stored = !rt::AllTrim(docs.PNOTA()).empty();
    result = WriteHeld(docs, checked, date, *agreed, amount, changed, stored && redated, *bank);
  }
  if (result != PaymentSave::kSaved) docs.RestoreState(state);
  return result;
}

MOVIPAGA::MOVIPAGA(MOVIDOC& docs, const std::string& side, std::function<void()> filtra, QWidget* parent)
    : QDialog(parent),
      docs_(docs),
      side_(side),
      filtra_(std::move(filtra)),
      list_(new QTreeWidget),
      number_(new QLineEdit),
      date_(new QLineEdit),
      invoiced_(Amount("CFATT", false)),
      paid_(Amount("CPAGA", false)),
      totInvoiced_(Amount("CTOTFATT", true)),
      totPaid_(Amount("CTOTPAG", true)),
      balance_(Amount("CSALDO", true)),
      terms_(new QLineEdit) {
  setObjectName("MOVIPAGA");
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  saved_ = docs.SaveState();
  returnRecord_ = docs.RecNo();
  docs.SuspendNotification();
  const std::string edited = docs.NUMPROT();
  party_ = docs.NOME();
  const std::string& party = party_;
  const std::string word = side == "A" ? "Pagato" : "Incassato";
  setWindowTitle(Q(word + " " + rt::AllTrim(party)));
  terms_->setObjectName("CTPAG");
  terms_->setReadOnly(true);
  const registry::Conditions cond = registry::COND4SOGG(party);
  terms_->setText(Q(rt::AllTrim(tables::COD2PAGBA(cond.codpag).pagamento)));
  list_->setObjectName("LVPAGA");
  list_->setColumnCount(4);
  list_->setHeaderLabels({"           Documento", "Data", "Fatturato         ",
                          Q(side == "A" ? "Pagato         " : "Incassato       ")});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  const int cw = list_->fontMetrics().averageCharWidth();
  const int widths[] = {16, 7, 11, 11};
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, cw * widths[c] + 16);
  number_->setObjectName("CNUMDOC");
  number_->setEnabled(false);
  invoiced_->setEnabled(false);
  date_->setObjectName("CDATADOC");
  date_->setAlignment(Qt::AlignCenter);
  ui::MakeDateLine(date_);
  date_->setMaximumWidth(date_->fontMetrics().averageCharWidth() * 10 + 16);

  auto* totals = new QGridLayout;
  totals->addWidget(new QLabel("Condizioni di pagamento"), 0, 0);
  totals->addWidget(terms_, 0, 1, 1, 5);
  totals->addWidget(new QLabel("Fatturato"), 1, 0);
  totals->addWidget(totInvoiced_, 1, 1);
  auto* paidLabel = new QLabel(Q(word));
  paidLabel->setObjectName("FTPAGA");
  totals->addWidget(paidLabel, 1, 2);
  totals->addWidget(totPaid_, 1, 3);
  totals->addWidget(new QLabel("Saldo"), 1, 4);
  totals->addWidget(balance_, 1, 5);
  auto* fields = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(number_), static_cast<QWidget*>(date_), static_cast<QWidget*>(invoiced_),
                     static_cast<QWidget*>(paid_)}) {
    fields->addWidget(w);
  }
  auto* buttons = new QDialogButtonBox;
  auto* save = buttons->addButton("Salva", QDialogButtonBox::AcceptRole);
  save->setObjectName("SALVA");
  save->setToolTip("F5 - Salva");
  save->setShortcut(Qt::Key_F5);
  save->setDefault(true);
  auto* print = buttons->addButton("Stampa", QDialogButtonBox::ActionRole);
  print->setObjectName("STAMPA");
  print->setEnabled(false);
  auto* abandon = buttons->addButton("Abbandona", QDialogButtonBox::RejectRole);
  abandon->setObjectName("ABBANDONA");
  abandon->setToolTip("F4 - Abbandona");
  abandon->setShortcut(Qt::Key_F4);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buttons);
  layout->addLayout(totals);
  layout->addWidget(list_, 1);
  layout->addLayout(fields);
  resize(cw * 70, 480);

  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) Focus(list_->indexOfTopLevelItem(item));
  });
  Fill(edited);
  list_->setFocus();
}

// The party's rows and totals as the table holds them now, the row of the
// payment `edited` current.
void MOVIPAGA::Fill(const std::string& edited) {
  view_ = BuildPaymentView(docs_, side_, party_);
  docs_.GoTo(returnRecord_);
  totInvoiced_->setText(Q(shell::NSTR(view_.invoiced, 1, 2, true)));
  totPaid_->setText(Q(shell::NSTR(view_.paid, 1, 2, true)));
  balance_->setText(Q(shell::NSTR(view_.balance, 1, 2, true)));
  current_ = -1;
  list_->clear();
  for (const PaymentRow& r : view_.rows) {
    auto* item = new QTreeWidgetItem({Q(r.label), Q(rt::DTOC(r.date)), Q(Plain(r.invoiced)), Q(Plain(r.paid))});
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    list_->addTopLevelItem(item);
  }
  for (size_t i = 0; i < view_.rows.size(); ++i) {
    if (view_.rows[i].numprot == edited) {
      list_->setCurrentItem(list_->topLevelItem(static_cast<int>(i)));
      list_->scrollToItem(list_->currentItem());
      return;
    }
  }
  // The payment is gone: nothing stands to be typed.
  for (QLineEdit* box : {number_, date_, invoiced_, paid_}) box->clear();
  date_->setEnabled(false);
  paid_->setEnabled(false);
}

MOVIPAGA::~MOVIPAGA() { Restore(); }

void MOVIPAGA::Focus(int row) {
  if (row < 0 || row >= static_cast<int>(view_.rows.size())) return;
  current_ = row;
  const PaymentRow& r = view_.rows[static_cast<size_t>(row)];
  number_->setText(Q(r.label));
  date_->setText(ui::DateLineText(r.date));
  invoiced_->setText(Q(Plain(r.invoiced)));
  paid_->setText(Q(Plain(r.paid)));
  date_->setEnabled(r.payment);
  paid_->setEnabled(r.payment);
  othersSeen_ = r.payment ? OtherPayments(docs_, r.numprot) : std::nullopt;
}

void MOVIPAGA::Restore() {
  if (restored_) return;
  restored_ = true;
  docs_.RestoreState(saved_);
  docs_.ResetNotification();
}

void MOVIPAGA::accept() {
  if (current_ >= 0 && view_.rows[static_cast<size_t>(current_)].payment) {
    const PaymentRow& r = view_.rows[static_cast<size_t>(current_)];
    const std::optional<rt::Date> typed = ui::DateLineValue(date_->text());
    if (!typed) {
      shell::WARNING("Data non valida: " + date_->text().toStdString());
      date_->setFocus();
      return;
    }
    const rt::Date date = *typed;
    const double amount = rt::ValItalian(paid_->text().toStdString());
    rt::Date printed;
    rt::Date entryDate;
    const std::string numprot = r.numprot;
    switch (SavePayment(docs_, numprot, PaymentSeen{r.date, r.paid, othersSeen_}, date, amount, &printed,
                        &entryDate)) {
      case PaymentSave::kSaved:
        OfferPaymentEntry(this, docs_, entryDate, amount, r.paid);
        break;
      case PaymentSave::kLocked:
      case PaymentSave::kHeld:
        // Told who holds it: the save can be tried again as typed.
        return;
      case PaymentSave::kChanged:
        // Told what changed: the payment is shown as it now stands.
        Fill(numprot);
        return;
      case PaymentSave::kFailed:
        shell::ERROR("Impossibile registrare il pagamento.");
        break;
      case PaymentSave::kPrinted:
        shell::WARNING(PrintedPaymentMessage(printed));
        break;
      case PaymentSave::kRefused:
        // Told where the payment, or its entry, cannot go: its date can be typed again.
        date_->setFocus();
        return;
      case PaymentSave::kNotSaved:
        break;
    }
  }
  Restore();
  if (filtra_) filtra_();
  QDialog::accept();
}

void MOVIPAGA::reject() {
  Restore();
  QDialog::reject();
}

}  // namespace documents
