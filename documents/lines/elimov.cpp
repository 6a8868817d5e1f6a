#include "documents/lines/elimov.h"

#include <iterator>
#include <memory>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/pnotad.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/table_folders.h"
#include "documents/lines/bank_collection.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/giormag.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/lines/item_statistics.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/modqp.h"
#include "documents/lines/next_year_stock.h"
#include "documents/lines/payment_note.h"
#include "documents/lines/rate_groups.h"
#include "documents/lines/year_scope.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "documents/store/setcasca.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_document.h"
#include "duedates/core/inscad.h"
#include "plant/commesse.h"
#include "plant/tcode.h"
#include "plant/upcomm.h"
#include "platform/rt/held_boxes.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/allegati.h"
#include "records/copa.h"
#include "records/extrig.h"
#include "records/nprot.h"
#include "settings/book_hold.h"
#include "shell/guses.h"

namespace documents {
namespace {

constexpr unsigned kDocumentLockSeconds = 2;
constexpr unsigned kLinkedLockSeconds = 1;
constexpr unsigned kLineLockSeconds = 1;
constexpr unsigned kExtensionLockSeconds = 1;
constexpr unsigned kCopaLockSeconds = 5;
constexpr unsigned kAttachmentLockSeconds = 1;
constexpr int kDocProtocolWidth = 12;
constexpr char kAlreadySettled[] = "Il Documento è già stato saldato,\rimpossibile effettuare la cancellazione.";

char At(std::string_view s, size_t i) { return s.size() > i ? s[i] : ' '; }

bool Blank(std::string_view s) { return rt::AllTrim(s).empty(); }

// The chain fields in the order a line passes through its documents.
constexpr const char* kChainOrder[] = {"OPROT", "APROT", "DPROT", "FPROT", "NPROT"};

std::string KindName(char kind) {
  switch (kind) {
    case 'O':
      return "Ordine";
    case 'D':
      return "D.D.T.";
    case 'F':
      return "Fattura";
    case 'N':
      return "Nota di Credito";
    default:
      return "Movimento";
  }
}

// A document of the group met by the scan.
rt::Date DateField(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

struct Linked {
  uint32_t recno = 0;
  char kind = ' ';
  char side = ' ';
  char cls = ' ';  // the causale's first letter: "P" for a payment, whose kind is the paid document's
};

// An invoice a payment's deletion settles again: its folder and record,
// its note, whether the deletion resets it as a linked document, and the
// table that holds it until it is settled.
struct ResettledInvoice {
  std::string folder;
  uint32_t recno = 0;
  PaymentNote note;
  bool reset = false;
  std::unique_ptr<MOVIDOC> held;
};

class Elimov {
 public:
  // `ask`: false for a payment taken back, which the clerk did not choose to delete.
  Elimov(data::DataTable& doc, std::string_view cls, std::string_view side, std::string_view kind, bool ask = true)
      : doc_(doc), cls_(At(cls, 0)), side_(At(side, 0)), kind_(At(kind, 0)), carried_(CarriedMovement(doc)),
        ask_(ask) {}

  bool Run() {
    const bool admin = shell::Glob().rightsLetter == "Z";
    if (rt::AllTrim(doc_.Text("ST2")) == "P" && !admin) {
      shell::WARNING("Il documento risulta già stampato, solo\rl'amministratore ha il potere di eliminarlo !");
      return false;
    }
    if (doc_.Text("NUMPROT") == rt::PadL("0", kDocProtocolWidth) && !admin) {
      shell::WARNING(
          "Questo movimento di 'Giacenza Iniziale' è stato generato automaticamente.\rSolo l'amministratore ha il "
          "potere di eliminarlo !");
      return false;
    }
    protocol_ = doc_.Text("NUMPROT");
    refunded_ = doc_.Num("IMPORTO");
    groupPresent_ = !Blank(doc_.Text("IDENTIPROT"));
    docRecno_ = doc_.RecNo();
    if (!LockDocument()) return false;
    const std::string causale = doc_.Text("CAUSALE");
    if (cls_ == 'P') kind_ = At(causale, 2);
    Labels();
    question_ = label_ + "sarà cancellat" + ending_ + "." + "\r" + "Confermi ?";
    if (groupPresent_) {
      ScanGroup();
      Decide();
    }
    if (error_.empty() && cls_ != 'P') PaidLater();
    if (error_.empty() && cls_ != 'P') HeldLater();
    if (error_.empty() && cls_ != 'P' && (kind_ == 'F' || kind_ == 'N')) InvoiceKept();
    if (error_.empty()) JournalEntry();
    if (error_.empty() && cls_ == 'P') BankCollections();
    if (!error_.empty()) {
      shell::ERROR(error_);
      return Release(false);
    }
    // The other movements of a list look alike: the question names the one it deletes.
    if (rt::AllTrim(doc_.Text("A")) == "X") question_ = MovementName() + "\r" + question_;
    if (bankPayment_) question_ = BankPaymentQuestion(*bankPayment_) + "\r" + question_;
    if (ask_ && !(withEntry_ || bankPayment_ ? shell::ConfirmDefaultNo(question_) : shell::CONFERMA(question_))) {
      return Release(false);
    }
    if (cls_ == 'P' && !HoldResettled()) return Release(false);
    // What the bank collected is read again once the invoices and the
    // payment are held: a return file recorded while the clerk was asked is
    // seen, and none judges the payment's receipts until it is gone.
    if (cls_ == 'P') BankCollections();
    if (error_.empty()) HoldBooks();
    if (!error_.empty()) {
      Release(false);
      shell::ERROR(error_);
      return false;
    }
    if (!LockLinked() || !LockEntryLines()) {
      Release(false);
      return unavailable_ ? false : LockFailure();
    }
    if (cls_ == 'P') {
      const PaymentWork work;
      if (!NoteResettled()) {
        shell::ERROR("Non è stato possibile scrivere la nota del pagamento nella cartella dell'anno: " + label_ +
                     "non è stat" + ending_ + " cancellat" + ending_ + ".");
        return Release(false);
      }
      DeleteEntryLines();
      DeleteHeader();
      ResetLinked();
      // What the bank collected follows the payment, then each invoice is
      // settled while it is still held; one whose settlement failed keeps
      // its note, for this program's next repair.
      FollowPaymentChange(bankReceipts_, bankPayment_);
      // A refund gone, its credit note takes off its invoice again what it
      // refunded: the bank's money its recording made the invoice's payment
      // is money to give back on its receipts again, as before the refund.
      if (kind_ == 'N') {
        for (const ResettledInvoice& r : resettled_) ReturnRefundedBankMoney(r.folder, r.recno, refunded_);
      }
      for (const ResettledInvoice& r : resettled_) {
        if (SettleHeld(r)) RemovePaymentNote(r.note.year, r.note.protocol);
      }
      return Release(true);
    }
    if (!ReadLines() || !LockDependants()) {
      Release(false);
      // A table that cannot be opened has been reported by its open check.
      return unavailable_ ? false : LockFailure();
    }
    if (!LockDueDates()) return Release(false);
    if (!ReserveJobOrder()) return Release(false);
    const std::string site = doc_.Text("TONOME");
    const std::string counterSite = side_ == 'I' ? doc_.Text("NOME") : std::string();
    if (!MODQP(changes_, rows_, std::string(1, side_), std::string(1, kind_), site, counterSite,
               SETCASCA(side_, kind_))) {
      return Release(false);
    }
    ReverseStatistics();
    RemoveLines();
    GiveNumbersBack();
    for (const uint32_t r : copa_) Delete(*copaTable_, r);
    if (!Blank(nprogpa_)) NPROT("15", nprogpa_);
    for (const uint32_t r : attachments_) Delete(*docTable_, r);
    for (const uint32_t r : lotCodes_) Delete(*lotTable_, r);
    DeleteEntryLines();
    DeleteHeader();
    RemoveDueDates();
    if (groupPresent_) ResetLinked();
    Release(true);
    Resettle();
    return true;
  }

 private:
  // Whether a line's mark says it booked what this document's kind books:
  // an open order line its ordered or committed quantity, a stock line its
  // stock; an internal movement moves its sites whatever the mark.
  // An open movement carried from an earlier year moved its stock in that
  // year, which this year's opening stock holds: here it booked none.
  bool Booked(std::string_view mark) const {
    const std::string m = rt::AllTrim(mark);
    if (kind_ == 'O') return m == "O";
    if (carried_) return false;
    return side_ == 'I' || m == "X" || m == "C";
  }

  // A movement (not a sales or purchase document) dated before the working
  // year: what the carry-over brings into a new year.
  static bool CarriedMovement(const data::DataTable& doc) {
    if (rt::AllTrim(doc.Text("A")) != "X" || rt::Left(doc.Text("CAUSALE"), 1) == "B") return false;
    const db::Value v = doc.FieldGet("DATAPROT");
    const rt::Date* d = std::get_if<rt::Date>(&v);
    return d != nullptr && !d->IsEmpty() && d->Year() < static_cast<int>(rt::Val(shell::Glob().workingYear));
  }

  // "Fattura n° 5 del 03/01/26" for the header `protocol` names; empty when
  // there is none.
  static std::string Describe(std::string_view protocol) {
    MOVIDOC h({}, true, true);
    if (!h.IsOpen() || !h.SetOrder("PROTOCOLLO") || !h.Seek(db::Value(rt::PadL(rt::AllTrim(protocol), kDocProtocolWidth))) ||
        h.Eof() || rt::AllTrim(h.NUMPROT()) != rt::AllTrim(protocol)) {
      return {};
    }
    std::string text = KindName(At(h.CAUSALE(), 2));
    if (!Blank(h.NUMDOC())) text += " n° " + rt::AllTrim(h.NUMDOC());
    if (!h.DATADOC().IsEmpty()) text += " del " + rt::DTOC(h.DATADOC());
    return text + " (protocollo " + rt::AllTrim(protocol) + ")";
  }

  // A settled document paid by payments a later year received (its due
  // dates settled in that year's agenda) is refused as one paid in its own
  // year is: its payments would be left counting for nothing.
  void PaidLater() {
    if (rt::AllTrim(doc_.Text("STATO")) != "V") return;
    MOVIDOC t({}, true, true);
    if (!t.IsOpen() || !t.GoTo(docRecno_) || t.Eof()) return;
    const std::string working = shell::Glob().workingYear;
    const std::vector<PaymentRecord> counted = PaymentsOf(PaidDocumentOf(t)).counted;
    std::vector<PaymentRecord> later;
    std::copy_if(counted.begin(), counted.end(), std::back_inserter(later),
                 [&](const PaymentRecord& p) { return p.year != working; });
    if (later.empty()) return;
    error_ = kAlreadySettled;
    if (kind_ == 'N') error_ += RefundsText(later);
  }

  // The refunds that keep a credit note, each by its date and amount (and
  // its year when another year received it), for the clerk to delete first.
  static std::string RefundsText(const std::vector<PaymentRecord>& refunds) {
    const std::string working = shell::Glob().workingYear;
    std::string text;
    for (const PaymentRecord& p : refunds) {
      if (rt::IsZero(p.amount, 2)) continue;
      text += "\rRimborso";
      if (!p.date.IsEmpty()) text += " del " + rt::DTOC(p.date, true);
      text += " di € " + rt::FormatItalian(std::fabs(p.amount), 2, true);
      if (p.year != working) text += " (anno " + p.year + ")";
    }
    return text;
  }

  // An invoice takes its due dates with it from every year's agenda, so
  // what keeps them keeps it: a payment of its own in any year (deleted
  // first, or it would count for nothing), a due date the bank holds
  // (recalled first) or one settled by a payment. A credit note of no
  // invoice falls due itself: its own due dates go with it the same way;
  // any credit note is kept by a refund of its own.
  void InvoiceKept() {
    MOVIDOC t({}, true, true);
    if (!t.IsOpen() || !t.GoTo(docRecno_) || t.Eof()) return;
    double paid = 0;
    bool anyPaid = false;
    // A credit note's refunds are its own payments, which would be left
    // counting for nothing as an invoice's would.
    const std::vector<PaymentRecord> payments = PaymentsOf(PaidDocumentOf(t)).counted;
    for (const PaymentRecord& p : payments) {
      paid += p.amount;
      anyPaid = anyPaid || !rt::IsZero(p.amount, 2);
    }
    if (anyPaid) {
      const std::string amount = rt::FormatItalian(std::fabs(paid), 2, true);
      error_ = kind_ == 'N' ? "La Nota di Credito ha rimborsi registrati per € " + amount +
                                  ",\rimpossibile effettuare la cancellazione:" + RefundsText(payments)
                            : "Il Documento ha pagamenti registrati per € " + amount +
                                  ",\rimpossibile effettuare la cancellazione.";
      return;
    }
    duedates::InscadArgs args;
    args.causale = std::string{'P', side_, kind_};
    args.number = t.NUMDOC();
    const std::string working = shell::Glob().workingYear;
    dues_ = std::make_unique<duedates::DocumentDueRemoval>(
        duedates::DueDocumentKey{t.NUMPROT(), duedates::DueDateNumber(args, working), t.DATADOC(), args.causale},
        working);
    error_ = dues_->Refusal();
  }

  // The invoice's due dates, copies included, locked after the clerk's Yes;
  // one the bank or a payment took meanwhile keeps the invoice. Told.
  bool LockDueDates() {
    if (!dues_) return true;
    const std::string why = dues_->Lock();
    if (!why.empty()) shell::WARNING(why);
    return why.empty();
  }

  void RemoveDueDates() {
    if (!dues_) return;
    if (const std::string left = dues_->Remove(); !left.empty()) shell::WARNING(left);
  }

  // A later document that still holds lines of this one (a DDT's lines
  // invoiced, whatever made the link) keeps it: the refusal names it.
  void HeldLater() {
    const std::string causale{cls_ == 'B' ? 'B' : 'S', side_, kind_};
    const std::optional<std::string> own = GIORMAG::ChainField(causale);
    if (!own) return;
    GIORMAG lines({}, true, true);
    if (!lines.IsOpen() || !lines.SelectDocument(causale, protocol_)) return;
    size_t from = 0;
    while (from < std::size(kChainOrder) && *own != kChainOrder[from]) ++from;
    std::string holder;
    for (; holder.empty() && !lines.Eof(); lines.Skip()) {
      for (size_t i = from + 1; i < std::size(kChainOrder); ++i) {
        const std::string p = lines.Text(kChainOrder[i]);
        if (Blank(p) || rt::AllTrim(p) == rt::AllTrim(protocol_)) continue;
        holder = Describe(p);
        if (!holder.empty()) break;
      }
    }
    if (holder.empty()) return;
    error_ = kind_ == 'D' ? "Il Documento di Trasporto selezionato è già stato fatturato,\rimpossibile effettuare la "
                            "cancellazione."
                          : "Le righe del documento appartengono ad un documento successivo,\rimpossibile effettuare "
                            "la cancellazione.";
    error_ += "\r" + holder;
  }

  // A document's journal entry lives in its header: it goes with the
  // document, every line of it, or the document stays. An entry inside the
  // books printed definitively is refused as the journal list refuses it (a
  // credit note is the road); one not yet printed is named in the question,
  // with its amount (a refund is stored negative, its entry is not).
  void JournalEntry() {
    if (Blank(doc_.Text("PNOTA"))) return;
    const rt::Date entryDate = DateField(doc_, "DATAPROT");
    if (const rt::Date printed = EntryPrintedOn(doc_); !printed.IsEmpty()) {
      error_ = PrintedEntryRefusal(printed);
      return;
    }
    withEntry_ = true;
    question_ += "\rAnche il movimento contabile del " + rt::DTOC(entryDate) + " (" + rt::RTrim(doc_.Text("DCAUSAL")) +
                 ", € " + rt::FormatItalian(std::fabs(InvoiceTotalOf(doc_)), 2, true) + ") sarà cancellato.";
  }

  static std::string PrintedEntryRefusal(const rt::Date& printed) {
    return "Il movimento contabile del Documento è stato stampato definitivamente il " + rt::DTOC(printed) +
           ",\rimpossibile effettuare la cancellazione.";
  }

  // The books the entry is printed in, held as an entry's save holds them,
  // from after the clerk's answer to the last write: a definitive print of
  // them running elsewhere is waited for, and the printed day read again
  // under the hold, so that no print records a page carrying an entry
  // deleted meanwhile. The boxes shown meanwhile wait for the hold to go.
  void HoldBooks() {
    if (!withEntry_) return;
    books_.emplace(settings::BookHold::ForSave(rt::AllTrim(doc_.Text("TIPOCAU")), doc_.Folder()));
    if (!books_->Held()) {
      error_ = books_->Refusal() + "\r" + label_ + "non è stat" + ending_ + " cancellat" + ending_ +
               ": ripetere la cancellazione al termine della stampa.";
      return;
    }
    if (const rt::Date printed = EntryPrintedOn(doc_); !printed.IsEmpty()) {
      error_ = PrintedEntryRefusal(printed);
      return;
    }
    boxes_.emplace();
  }

  // The document under its record lock. A definitive print keeps the
  // entries it numbers held until it records its progress: a document
  // whose entry is held waits for the print of its books to end, then is
  // locked again.
  bool LockDocument() {
    if (data::LOCKRR(doc_, kDocumentLockSeconds, docRecno_)) return true;
    if (Blank(doc_.Text("PNOTA"))) return LockFailure();
    {
      const settings::BookHold books = settings::BookHold::ForSave(rt::AllTrim(doc_.Text("TIPOCAU")), doc_.Folder());
      if (!books.Held()) {
        shell::WARNING(books.Refusal() + "\rImpossibile effettuare la cancellazione.");
        return false;
      }
    }
    return data::LOCKRR(doc_, kDocumentLockSeconds, docRecno_) || LockFailure();
  }

  // Every line of the entry, locked before the first change.
  bool LockEntryLines() {
    if (!withEntry_) return true;
    entryLines_ = std::make_unique<journal::PNOTAD>(doc_.Folder());
    if (!entryLines_->IsOpen() || !entryLines_->SetOrder("NPROT")) return Unavailable();
    for (entryLines_->Seek(db::Value(protocol_), true); !entryLines_->Eof() && entryLines_->NUMPROT() == protocol_;
         entryLines_->Skip()) {
      if (!data::LOCKRR(*entryLines_, kLineLockSeconds, entryLines_->RecNo())) return false;
      entryLineRecords_.push_back(entryLines_->RecNo());
    }
    return true;
  }

  void DeleteEntryLines() {
    for (const uint32_t r : entryLineRecords_) Delete(*entryLines_, r);
  }

  // The sales or purchase statistics of the lines whose stock went back,
  // as the form's save counted them (a removed row).
  void ReverseStatistics() {
    std::vector<StatisticsChange> changes;
    for (const size_t i : statistics_) {
      const RowEntry& r = rows_[i];
      const double q = r.lu2 && r.uc != 0 ? r.qtyNow / r.uc : r.qtyNow;
      changes.push_back({r.code, -q, -r.qtyNow * pricing::TOTSCN(r.priceNow, 1, r.discNow)});
    }
    if (!BookStatistics(changes, side_, SETCASCA(side_, kind_))) shell::WARNING(kStatisticsNotUpdated);
  }

  void Labels() {
    if (cls_ == 'P') {
      // A credit note's payment is a refund, money going out on sales.
      label_ = kind_ == 'N' ? "Il rimborso " : side_ == 'V' ? "L'incasso " : "Il pagamento ";
      ending_ = "o";
      return;
    }
    const bool sale = side_ == 'V';
    switch (kind_) {
      case 'O':
        label_ = "L' Ordine ";
        ending_ = "o";
        counter_ = sale ? 3 : 2;
        break;
      case 'D':
        label_ = "Il D.D.T. ";
        ending_ = "o";
        counter_ = sale ? 4 : 0;
        break;
      case 'F':
        label_ = "La Fattura ";
        ending_ = "a";
        // Invoices to a public administration (section "P") are numbered
        // from their own counter and go back to it.
        counter_ = !sale ? 0 : rt::AllTrim(doc_.Text("SEZ")) == "P" ? 16 : 5;
        break;
      case 'N':
        label_ = "La Nota di Credito ";
        ending_ = "a";
        counter_ = sale ? 6 : 0;
        break;
      default:
        label_ = "Il movimento ";
        ending_ = "o";
        counter_ = cls_ == 'S' ? 4 : 0;
        break;
    }
  }

  // "CARICO DA PRODUZIONE n. 7 del 15/03/2027 - commessa 2/27 TAVOLI -
  // prima riga: 101 TAVOLA, q.tà 5": the movement's kind, number and date,
  // the job order it was made for, and its first row, which tell apart two
  // movements of one kind and day (a production's loads carry no number).
  std::string MovementName() const {
    std::string name = rt::AllTrim(doc_.Text("DCAUSAL"));
    if (name.empty()) name = "Movimento " + doc_.Text("CAUSALE");
    if (const std::string number = rt::AllTrim(doc_.Text("NUMDOC")); !number.empty()) name += " n. " + number;
    rt::Date date = DateField(doc_, "DATADOC");
    if (date.IsEmpty()) date = DateField(doc_, "DATAPROT");
    if (!date.IsEmpty()) name += " del " + rt::DTOC(date, true);
    if (const std::string job = doc_.Text("COMPROT"); !Blank(job)) name += " - " + JobOrderName(job);
    GIORMAG lines({}, true, true);
    if (lines.IsOpen() && lines.SelectDocument(std::string{cls_, side_, kind_}, protocol_) && !lines.Eof()) {
      const std::string row = rt::AllTrim(rt::AllTrim(lines.Text("CODICE")) + " " + rt::AllTrim(lines.Text("DESCRIZ")));
      name += " - prima riga: " + row + ", q.tà " +
              rt::FormatItalian(lines.Num("QTA"), shell::Glob().settings.quantityDecimals, true);
    }
    return name;
  }

  // "commessa 2/27 TAVOLI": the job order's number and, while it exists,
  // its description.
  static std::string JobOrderName(std::string_view comprot) {
    std::string name = "commessa " + plant::JobNumberText(rt::AllTrim(comprot));
    plant::COMMESSE jobs({}, true, true);
    if (jobs.IsOpen() && jobs.SetOrder("PROT") && jobs.Seek(db::Value(plant::JobKey(comprot, 12))) && !jobs.Eof()) {
      if (const std::string descr = rt::AllTrim(jobs.DESCRIZ()); !descr.empty()) name += " " + descr;
    }
    return name;
  }

  void ScanGroup() {
    const db::DbState saved = doc_.SaveState();
    doc_.SuspendNotification();
    doc_.ClearFilter();
    const std::string ordprot = doc_.Text("ORDPROT");
    const double own = rt::Val(protocol_);
    // A credit note carries its invoice's order link, but what it took goes
    // back to its invoice's group, whatever road the invoice came by. So
    // does an invoice made from DDTs: it carries their order link too, but
    // its direct sources are the DDTs, and the order their DDT delivered
    // stays as it is.
    if (!Blank(ordprot) && kind_ != 'N' && !(kind_ == 'F' && MadeFromDdts())) {
      clearOrderLink_ = true;
      doc_.SetOrder("CORDPRO");
      const db::Value scope(std::string{cls_, side_, 'O'});
      doc_.OrderScope(db::DbServer::kTop, scope);
      doc_.OrderScope(db::DbServer::kBottom, scope);
      doc_.SetFilter([ordprot](const db::DbServer& t) { return std::get<std::string>(t.FieldGet("ORDPROT")) == ordprot; },
                     "ORDPROT == \"" + ordprot + "\"");
    } else {
      doc_.SetOrder("IDENTINUM");
      const db::Value scope(doc_.Text("IDENTIPROT"));
      doc_.OrderScope(db::DbServer::kTop, scope);
      doc_.OrderScope(db::DbServer::kBottom, scope);
    }
    for (doc_.GoTop(); !doc_.Eof(); doc_.Skip()) {
      if (doc_.RecNo() == docRecno_) continue;
      const std::string c = doc_.Text("CAUSALE");
      if (At(c, 0) == 'P') paymentIn_ = true;
      group_.push_back({doc_.RecNo(), At(c, 2), At(c, 1), At(c, 0)});
      switch (At(c, 2)) {
        case 'O':
          orderIn_ = true;
          break;
        case 'D':
          ddtIn_ = true;
          break;
        case 'F':
          invoiceIn_ = true;
          break;
        case 'N':
          creditIn_ = true;
          break;
        default:
          if (At(c, 0) != 'B' && At(c, 0) != 'P') {
            otherIn_ = true;
            laterIn_ = rt::Val(doc_.Text("NUMPROT")) > own;
          }
          break;
      }
    }
    doc_.ClearScope();
    doc_.ClearFilter();
    doc_.RestoreState(saved);
    doc_.GoTo(docRecno_);
    doc_.ResetNotification();
  }

  // Whether a line of the invoice came from a DDT (its DDT link is set).
  bool MadeFromDdts() const {
    GIORMAG lines({}, true, true);
    const std::string causale{cls_ == 'B' ? 'B' : 'S', side_, kind_};
    if (!lines.IsOpen() || !lines.SelectDocument(causale, protocol_)) return false;
    for (; !lines.Eof(); lines.Skip()) {
      if (!Blank(lines.DPROT())) return true;
    }
    return false;
  }

  void Decide() {
    if (cls_ == 'P') {
      BareOwners();
      if (PaidElsewhere()) {
        // This year's documents of its group are another's: left alone.
        group_.clear();
        paidElsewhere_ = true;
        return;
      }
      resetKind_ = kind_;
      // Another payment or a credit note of the group still stands for the
      // invoice: the group stays with it, or what they cover would count
      // for nothing.
      const bool othersCover =
          std::any_of(group_.begin(), group_.end(), [](const Linked& l) { return l.cls == 'P' || l.kind == 'N'; });
      clearGroup_ = !ddtIn_ && !orderIn_ && !othersCover;
      resettle_ = true;
      return;
    }
    if (paymentIn_ && rt::AllTrim(doc_.Text("STATO")) == "V") {
      error_ = kAlreadySettled;
      // A credit note refunded whole names the refunds to delete first.
      if (kind_ == 'N') {
        MOVIDOC t({}, true, true);
        if (t.IsOpen() && t.GoTo(docRecno_) && !t.Eof()) error_ += RefundsText(PaymentsOf(PaidDocumentOf(t)).counted);
      }
      return;
    }
    switch (kind_) {
      case 'O':
        error_ = "Esistono altri documenti correlati all' ordine selezionato,\rimpossibile effettuare la cancellazione.";
        return;
      case 'D':
        if (invoiceIn_) {
          error_ =
              "Il Documento di Trasporto selezionato è già stato fatturato,\rimpossibile effettuare la cancellazione.";
          return;
        }
        question_ =
            "Il Documento di Trasporto sarà cancellato, ma rimarrà\run ordine attivo, classificato come 'da "
            "ricevere'.\rConfermi ?\r\rNOTA: L'ordine deve essere verificato.";
        resetKind_ = 'O';
        clearGroup_ = clearOrderLink_ = true;
        return;
      case 'F':
        if (creditIn_) {
          error_ =
              "Esiste una Nota di Accredito correlata alla Fattura selezionata,\rimpossibile effettuare la "
              "cancellazione.";
        } else if (ddtIn_) {
          question_ = "La Fattura sarà cancellata e i D.D.T. correlati\rsaranno classificati 'da fatturare', confermi?";
          resetKind_ = 'D';
          keepQuantities_ = true;
          clearGroup_ = !orderIn_;
        } else if (orderIn_) {
          question_ =
              "La Fattura sarà cancellata , ma rimarrà un\rordine attivo, classificato come 'da ricevere'.\rConfermi "
              "?\r\rNOTA: L'ordine deve essere verificato.";
          resetKind_ = 'O';
          clearGroup_ = clearOrderLink_ = true;
        } else if (otherIn_) {
          question_ = "La Fattura sarà cancellata e il movimento correlato\rsarà classificato 'da chiudere', confermi?";
          clearGroup_ = keepQuantities_ = true;
        }
        // A group with none of these keeps the default question.
        return;
      case 'N':
        question_ =
            "La Nota di Credito sarà cancellata e il movimento correlato\rsarà classificato 'da chiudere', confermi?";
        // The invoice stays in its group, with its payments; what it owes
        // again is settled once the credit note is gone.
        keepQuantities_ = true;
        resettle_ = true;
        return;
      default:
        if (laterIn_) {
          error_ = "Il movimento è già stato chiuso,\rimpossibile effettuare la cancellazione.";
          return;
        }
        question_ = "Il Documento sarà cancellato e il movimento correlato\rsarà classificato 'da chiudere', confermi?";
        clearGroup_ = true;
        return;
    }
  }

  // Whether the reset of the linked documents rewrites `l`: every one it
  // rewrites is locked first.
  bool Resets(const Linked& l) const {
    // A payment deleted leaves the group's other payments as they are.
    if (cls_ == 'P' && l.cls == 'P') return false;
    return l.kind == resetKind_ || otherIn_;
  }

  bool LockLinked() {
    for (const Linked& l : group_) {
      if (cls_ == 'P' && (!Resets(l) || Resettles({}, l.recno))) continue;
      if (!data::LOCKRR(doc_, kLinkedLockSeconds, l.recno)) return false;
    }
    return true;
  }

  // Every line of the document, locked, into the row and change lists.
  bool ReadLines() {
    lines_ = std::make_unique<GIORMAG>();
    if (!lines_->IsOpen()) return Unavailable();
    const std::string causale{cls_ == 'B' ? 'B' : 'S', side_, kind_};
    if (!GIORMAG::ChainField(causale)) return true;  // a kind whose documents hold no lines
    lines_->SelectDocument(causale, protocol_);
    for (; !lines_->Eof(); lines_->Skip()) {
      const uint32_t recno = lines_->RecNo();
      if (!data::LOCKRR(*lines_, kLineLockSeconds, recno)) return false;
      RowEntry r;
      r.recno = recno;
      r.code = lines_->CODICE();
      if (side_ == 'V' && rt::AllTrim(lines_->M()) == "C") r.descr = lines_->DESCRIZ();
      r.qtyOpen = r.qtyNow = lines_->QTA();
      r.priceNow = lines_->LISTUFF();
      r.discNow = lines_->SCONTO();
      // The cost that valued the line's stock: a load (a sales return, a
      // stock adjustment) came in at its COSTO_C, an unload went out at its
      // COSTO_S. (A purchase's is read from its price by MODQP.)
      r.unitCost = SETCASCA(side_, kind_) == kLoad ? lines_->COSTO_C() : lines_->COSTO_S();
      r.tipo = lines_->TIPO();
      r.nextrig = lines_->NEXTRIG();
      r.lu2 = lines_->LU2();
      r.uc = lines_->UC();
      r.noV = lines_->NO_V();
      rows_.push_back(r);
      const bool deleted = !groupPresent_ || kind_ != 'F' || Blank(lines_->DPROT());
      lineDeleted_.push_back(deleted);
      // A deleted line takes back from the job order exactly what it
      // charged: its own kind letter (an internal load is negated again)
      // and its own description (a charge without code is found by it).
      // Only a line that carries the job order charged it.
      std::optional<plant::JobCharge> charge;
      if (deleted && Blank(r.noV) && ChargesJobOrder(lines_->COMPROT(), lines_->M())) {
        const double net = JobNet(r.priceNow, r.discNow);
        charge = plant::JobCharge{std::string(1, side_), std::string(1, kind_), lines_->COMPROT(), r.tipo,
                                  r.code, lines_->DESCRIZ(), "", -r.qtyNow, -r.qtyNow * net};
        // A load takes back as produced what the line itself produced.
        charge->made = lines_->QTAPROD();
        charge->lineQty = r.qtyNow;
      }
      jobCharges_.push_back(charge);
      if (Blank(r.noV)) {
        // What the line booked goes back when the line leaves the document
        // (deleted, or kept by a DDT with its mark cleared); a line handed
        // back to its DDT keeps its stock there, and a line that booked
        // nothing (a quote's, or one imported without stock) gives nothing.
        const bool leaves = deleted || (otherIn_ && !keepQuantities_);
        ChangeEntry c;
        c.row = recno;
        c.qty = leaves && Booked(lines_->M()) ? -r.qtyNow : 0;
        c.op = kOpRemove;
        c.mark = lines_->M();
        changes_.push_back(c);
        if (!rt::IsZero(c.qty, 3) && kind_ != 'O') statistics_.push_back(rows_.size() - 1);
      }
    }
    return true;
  }

  // The extensions of the lines that go, the public-administration
  // references and the attachment records, each locked before anything
  // changes.
  bool LockDependants() {
    extTable_ = std::make_unique<EXTRIG>();
    if (!extTable_->IsOpen()) return Unavailable();
    for (size_t i = 0; i < rows_.size(); ++i) {
      uint32_t ext = 0;
      if (lineDeleted_[i] && SeekExtension(*extTable_, rows_[i].nextrig)) {
        ext = extTable_->RecNo();
        if (!data::LOCKRR(*extTable_, kExtensionLockSeconds, ext)) return false;
      }
      extensions_.push_back(ext);
    }
    if (counter_ > 0) {
      copaTable_ = std::make_unique<COPA>();
      if (!copaTable_->IsOpen() || !copaTable_->SetOrder("PROT")) return Unavailable();
      for (copaTable_->Seek(db::Value(protocol_), true); !copaTable_->Eof() && copaTable_->NUMPROT() == protocol_;
           copaTable_->Skip()) {
        if (!data::LOCKRR(*copaTable_, kCopaLockSeconds, copaTable_->RecNo())) return false;
        copa_.push_back(copaTable_->RecNo());
      }
      numdoc_ = doc_.Text("NUMDOC");
      numdocCausale_ = doc_.Text("CAUSALE");
      numdocSez_ = doc_.Text("SEZ");
      nprogpa_ = doc_.Text("NPROGPA");
    }
    if (!LockLotCodes()) return false;
    docTable_ = std::make_unique<DOC>();
    if (!docTable_->IsOpen() || !docTable_->SetOrder("FRIF")) return Unavailable();
    for (docTable_->Seek(db::Value("P" + protocol_), true);
         !docTable_->Eof() && docTable_->FILT() == "P" && rt::RTrim(docTable_->RIF()) == rt::RTrim(protocol_);
         docTable_->Skip()) {
      if (!data::LOCKRR(*docTable_, kAttachmentLockSeconds, docTable_->RecNo())) return false;
      attachments_.push_back(docTable_->RecNo());
    }
    return true;
  }

  // The lot-code rows of the lines that go, which go with them. A year
  // folder without the lot-code table has none.
  bool LockLotCodes() {
    if (!plant::LotCodesKept()) return true;
    lotTable_ = std::make_unique<plant::TCODE>();
    if (!lotTable_->IsOpen()) return Unavailable();
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (lineDeleted_[i] && !plant::LockLineCodes(*lotTable_, rows_[i].nextrig, kExtensionLockSeconds, lotCodes_)) {
        return false;
      }
    }
    return true;
  }

  // The job order's records the deleted lines change, each locked before
  // anything changes; a refusal has been told.
  bool ReserveJobOrder() {
    for (const std::optional<plant::JobCharge>& c : jobCharges_) {
      if (c && !ReserveJobCharge(*job_, *c)) return false;
    }
    return true;
  }

  bool Unavailable() {
    unavailable_ = true;
    return false;
  }

  static void Delete(db::DbServer& t, uint32_t recno) {
    if (t.GoTo(recno)) {
      t.Delete();
      t.Commit();
    }
  }

  void RemoveLines() {
    const std::string chainField = std::string(1, kind_) + "PROT";
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (lineDeleted_[i]) {
        if (jobCharges_[i]) BookJobCharge(*job_, *jobCharges_[i]);
        if (extensions_[i] != 0) Delete(*extTable_, extensions_[i]);
        Delete(*lines_, rows_[i].recno);
        continue;
      }
      // An invoice line that a DDT of the group still holds goes back to it.
      if (!lines_->GoTo(rows_[i].recno)) continue;
      if (cls_ == 'B') lines_->PutText(chainField, "");
      if (otherIn_ && !keepQuantities_) lines_->M("");
      lines_->Commit();
    }
  }

  void GiveNumbersBack() {
    // Another document still holding the number (a duplicate the clerk
    // confirmed) or a number typed ahead of the counter leaves no hole.
    if (counter_ > 0 && !Blank(numdoc_)) {
      NPROT(std::to_string(counter_), numdoc_, HeldDocNumbers(numdocCausale_, numdocSez_, docRecno_));
    }
  }

  void DeleteHeader() {
    doc_.GoTo(docRecno_);
    doc_.Delete();
    doc_.Commit();
  }

  void ResetLinked() {
    doc_.SuspendNotification();
    for (const Linked& l : group_) {
      // An invoice settled again is reset on the table that holds it.
      if (!Resets(l) || Resettles({}, l.recno)) continue;
      if (!doc_.GoTo(l.recno)) continue;
      const std::string c = doc_.Text("CAUSALE");
      if (clearGroup_) doc_.PutText("IDENTIPROT", "");
      if (clearOrderLink_) doc_.PutText("ORDPROT", "");
      doc_.PutText("STATO", At(c, 2) == 'O' ? "G" : "R");
      if (otherIn_ && (l.side == 'I' || At(c, 0) == '_')) doc_.PutText("STATO", "");
      doc_.Commit();
    }
    doc_.ResetNotification();
  }

  // The invoices of the group, once a payment or a credit note of theirs is
  // gone, are settled by what still covers them: the state and due dates
  // the deletion's question promises back.
  void Resettle() {
    if (paidElsewhere_) {
      if (const std::optional<std::pair<std::string, uint32_t>> e = Elsewhere()) {
        SettleInvoiceIn(e->first, e->second, shell::DEMODAY());
      }
    }
    for (const auto& [folder, recno] : bareOwners_) SettleInvoiceIn(folder, recno, shell::DEMODAY());
    if (!resettle_) return;
    for (const Linked& l : group_) {
      if (l.kind != 'F' || l.side != side_ || l.cls == 'P') continue;
      // A credit note gone, the invoice owes again what the bank may have
      // collected twice: that money is its payment first.
      if (kind_ == 'N') FollowInvoiceChange({}, l.recno);
      SettleInvoiceAt(l.recno, shell::DEMODAY());
    }
  }

  // A payment received this year for a document of an earlier year carries
  // that document's number and date, which no document of this year's group
  // has (one without them is left to the group, as ever).
  bool PaidElsewhere() {
    const std::string number = rt::AllTrim(doc_.Text("NUMDOC"));
    const rt::Date date = DateField(doc_, "DATADOC");
    if (number.empty() && date.IsEmpty()) return false;
    bool mine = false;
    for (const Linked& l : group_) {
      if (l.cls == 'P' || !doc_.GoTo(l.recno)) continue;
      mine = mine || (rt::AllTrim(doc_.Text("NUMDOC")) == number && DateField(doc_, "DATADOC") == date);
    }
    doc_.GoTo(docRecno_);
    return !mine;
  }

  // The receipts of the payment's invoice the bank collected: the money
  // one collected twice is written when the payment goes, and the bank's own
  // payment names its receipt before it goes (read for the question, then
  // again under the holds).
  void BankCollections() {
    bankReceipts_ = BankReceiptsOf(doc_);
    bankPayment_ = BankPaymentOf(doc_, bankReceipts_);
    error_ = CollectedTwiceRefusal(bankReceipts_);
  }

  // The invoices a payment's deletion settles again (as Resettle settles
  // them), each held under its record lock before anything is written, so
  // that a form open on one elsewhere refuses the deletion in words naming
  // who holds it; their due dates in every year, copies included, are held
  // first, so that one another workstation keeps (the agenda's deletion
  // question, its editor) refuses it too instead of being left asking other
  // than what is owed. The due dates before the invoices, as the bank's
  // return holds them: neither waits for what the other holds. False when
  // one is held (told) or cannot be read.
  bool HoldResettled() {
    struct Wanted {
      std::string folder;
      uint32_t recno;
      bool reset;
    };
    std::vector<Wanted> wanted;
    const auto want = [&](const std::string& folder, uint32_t recno, bool reset) {
      if (std::none_of(wanted.begin(), wanted.end(),
                       [&](const Wanted& w) { return w.folder == folder && w.recno == recno; })) {
        wanted.push_back({folder, recno, reset});
      }
    };
    doc_.GoTo(docRecno_);  // the payment, whose document Elsewhere looks for
    if (paidElsewhere_) {
      if (const std::optional<std::pair<std::string, uint32_t>> e = Elsewhere()) {
        want(e->first, e->second, false);
        // A refund gone, its credit note takes off its invoice again what
        // it refunded: that invoice, in the credit note's year, is settled
        // again too.
        if (kind_ == 'N') {
          if (const uint32_t invoice = CreditedInvoiceOf(e->first, e->second); invoice != 0) {
            want(e->first, invoice, false);
          }
        }
      }
    }
    for (const auto& [folder, recno] : bareOwners_) want(folder, recno, false);
    if (resettle_) {
      for (const Linked& l : group_) {
        if (l.kind == 'F' && l.side == side_ && l.cls != 'P') want({}, l.recno, Resets(l));
      }
      // A refund's credit note lowers an invoice that may head the group by
      // its own protocol, with no group written on it yet.
      for (const Linked& l : group_) {
        if (kind_ != 'N' || l.kind != 'N' || l.side != side_ || l.cls == 'P') continue;
        if (const uint32_t invoice = CreditedInvoiceOf({}, l.recno); invoice != 0) want({}, invoice, false);
      }
    }
    resettledDues_ = std::make_unique<duedates::SettlementHold>();
    for (const Wanted& w : wanted) {
      MOVIDOC t(w.folder, true, true);
      if (!t.IsOpen()) return Unavailable();
      if (!t.GoTo(w.recno) || t.Eof() || t.Deleted()) continue;
      if (const std::string kept = resettledDues_->Hold(t.NUMPROT(), t.DATADOC(), duedates::YearOfFolder(t.Folder()));
          !kept.empty()) {
        shell::WARNING(kept + ":\rImpossibile effettuare la cancellazione.");
        return false;
      }
    }
    for (const Wanted& w : wanted) {
      auto t = std::make_unique<MOVIDOC>(w.folder);
      if (!t->IsOpen()) return Unavailable();
      if (!t->GoTo(w.recno) || t->Eof() || t->Deleted()) continue;
      if (!data::LOCKR(*t, kLinkedLockSeconds)) {
        shell::WARNING(data::InUseMessage("La fattura n. " + rt::AllTrim(t->NUMDOC()) + " del " +
                                              rt::DTOC(t->DATADOC()) + " è utilizzata da un altro operatore.",
                                          *t, w.recno) +
                       "\rImpossibile effettuare la cancellazione.");
        return false;
      }
      resettled_.push_back({w.folder, w.recno,
                            {shell::SessionIdentity(), duedates::YearOfFolder(t->Folder()), t->NUMPROT(), t->NUMDOC(),
                             t->DATADOC(), shell::DEMODAY()},
                            w.reset, std::move(t)});
    }
    return true;
  }

  // The invoice whose due dates the credit note `recno` of `folder` lowers
  // (0: none).
  static uint32_t CreditedInvoiceOf(const std::string& folder, uint32_t recno) {
    MOVIDOC t(folder, true, true);
    return t.IsOpen() && t.GoTo(recno) && !t.Eof() ? CreditedInvoice(t) : 0;
  }

  // Whether the invoice `recno` of `folder` is held to be settled again.
  bool Resettles(const std::string& folder, uint32_t recno) const {
    return std::any_of(resettled_.begin(), resettled_.end(),
                       [&](const ResettledInvoice& r) { return r.folder == folder && r.recno == recno; });
  }

  // Each invoice held to be settled again noted before the payment goes,
  // so that a program stopped between the deletion and their settlement
  // leaves the next start to settle them. False when a note could not be
  // written (none is left).
  bool NoteResettled() {
    for (size_t i = 0; i < resettled_.size(); ++i) {
      if (WritePaymentNote(resettled_[i].note)) continue;
      for (size_t j = 0; j < i; ++j) RemovePaymentNote(resettled_[j].note.year, resettled_[j].note.protocol);
      return false;
    }
    return true;
  }

  // The invoice `r` reset as the other linked documents are (when the
  // deletion resets it) and settled by what still covers it, on the table
  // that holds it.
  bool SettleHeld(const ResettledInvoice& r) const {
    MOVIDOC& t = *r.held;
    if (!t.GoTo(r.recno)) return false;
    // A payment of it written meanwhile (the bank's money the deleted one
    // had made collected twice) keeps the group it stands in.
    const bool clear = clearGroup_ && PaymentsOf(PaidDocumentOf(t)).counted.empty();
    if (r.reset && !((!clear || t.IDENTIPROT("")) && t.STATO("R"))) return false;
    const bool ok = SettleInvoice(t, shell::DEMODAY());
    if (!ok) shell::ERROR("Lo stato della fattura " + rt::AllTrim(t.NUMDOC()) + " non è stato aggiornato.");
    return ok;
  }

  // The deleted payment's own document, in the earlier year that holds it
  // (its folder and record): an invoice or a credit note, settled by what
  // still covers it.
  std::optional<std::pair<std::string, uint32_t>> Elsewhere() {
    const std::string group = doc_.Text("IDENTIPROT");
    const std::string number = rt::AllTrim(doc_.Text("NUMDOC"));
    const rt::Date date = DateField(doc_, "DATADOC");
    const std::vector<std::string> years = duedates::YearsBackFrom(shell::Glob().workingYear);
    for (size_t i = 1; i < years.size(); ++i) {
      const std::string folder = duedates::TablesFolderOf(years[i]);
      MOVIDOC t(folder, true, true);
      // Its group, or its own protocol when it had none.
      for (const auto& [order, field] : {std::pair{"IDENTIPROT", "IDENTIPROT"}, std::pair{"PROTOCOLLO", "NUMPROT"}}) {
        if (!t.IsOpen() || !t.SetOrder(order)) continue;
        t.Seek(db::Value(group));
        for (; t.Found() && !t.Eof() && t.Text(field) == group; t.Skip()) {
          const std::string c = t.CAUSALE();
          if (At(c, 0) == 'P' || At(c, 1) != side_ || At(c, 2) != kind_) continue;
          if (rt::AllTrim(t.NUMDOC()) != number || t.DATADOC() != date) continue;
          if (kind_ == 'F' || kind_ == 'N') return std::pair{folder, t.RecNo()};
          return std::nullopt;
        }
      }
    }
    return std::nullopt;
  }

  // A payment written without its document's number and date, under the
  // protocol of the due date it settled, may count for an earlier year's
  // document of that protocol (document_payments.h): those it counts for
  // now are settled again once it is gone.
  void BareOwners() {
    if (!Blank(doc_.Text("NUMDOC")) || !DateField(doc_, "DATADOC").IsEmpty()) return;
    const std::string working = shell::Glob().workingYear;
    const std::string protocol = rt::PadL(rt::AllTrim(doc_.Text("IDENTIPROT")), kDocProtocolWidth);
    const std::vector<std::string> years = duedates::YearsBackFrom(working);
    for (size_t i = 1; i < years.size(); ++i) {
      const std::string folder = duedates::TablesFolderOf(years[i]);
      MOVIDOC t(folder, true, true);
      if (!t.IsOpen() || !t.SetOrder("PROTOCOLLO")) continue;
      t.Seek(db::Value(protocol));
      for (; t.Found() && !t.Eof() && t.NUMPROT() == protocol; t.Skip()) {
        const std::string c = t.CAUSALE();
        if (At(c, 0) == 'P' || At(c, 1) != side_ || At(c, 2) != kind_ || (kind_ != 'F' && kind_ != 'N')) continue;
        const std::vector<PaymentRecord> counted = PaymentsOf(PaidDocumentOf(t)).counted;
        if (std::any_of(counted.begin(), counted.end(),
                        [&](const PaymentRecord& p) { return p.year == working && p.recno == docRecno_; })) {
          bareOwners_.emplace_back(folder, t.RecNo());
        }
      }
    }
  }

  bool Release(bool result) {
    for (db::DbServer* t : std::initializer_list<db::DbServer*>{lines_.get(), extTable_.get(), copaTable_.get(),
                                                                docTable_.get(), lotTable_.get(), entryLines_.get()}) {
      if (t != nullptr) data::UNLOCKR(*t);
    }
    resettledDues_.reset();
    for (const ResettledInvoice& r : resettled_) data::UNLOCKR(*r.held);
    data::UNLOCKR(doc_);
    if (dues_) dues_->Release();
    job_.reset();
    books_.reset();
    boxes_.reset();
    return result;
  }

  bool LockFailure() const {
    shell::WARNING(std::string(groupPresent_ ? "Il documento o un documento correlato è utilizzato da un altro operatore."
                                             : "Il documento è utilizzato da un altro operatore.") +
                   "\r" + "Impossibile effettuare la cancellazione.");
    return false;
  }

  data::DataTable& doc_;
  const char cls_;
  const char side_;
  char kind_;
  const bool carried_;
  const bool ask_;
  std::string protocol_;
  uint32_t docRecno_ = 0;
  std::string label_;
  std::string ending_;
  int counter_ = 0;
  std::string question_;
  std::string error_;
  bool withEntry_ = false;
  std::optional<settings::BookHold> books_;  // the entry's books, from the clerk's answer to the last write
  std::optional<rt::HeldBoxes> boxes_;       // the boxes shown while they are held
  std::unique_ptr<journal::PNOTAD> entryLines_;
  std::vector<uint32_t> entryLineRecords_;
  bool groupPresent_ = false;
  bool paymentIn_ = false, orderIn_ = false, ddtIn_ = false, invoiceIn_ = false, creditIn_ = false;
  bool otherIn_ = false, laterIn_ = false;
  bool clearGroup_ = false, clearOrderLink_ = false, keepQuantities_ = false, resettle_ = false;
  bool paidElsewhere_ = false;  // a payment of an earlier year's document
  std::vector<std::pair<std::string, uint32_t>> bareOwners_;  // folder and record of what a bare payment counts for
  std::vector<ResettledInvoice> resettled_;
  std::unique_ptr<duedates::SettlementHold> resettledDues_;  // their due dates
  double refunded_ = 0;  // the payment's amount: a refund's, what it gave back
  std::vector<BankReceipt> bankReceipts_;
  std::optional<BankReceipt> bankPayment_;
  bool unavailable_ = false;
  char resetKind_ = '\0';
  std::vector<Linked> group_;
  std::unique_ptr<GIORMAG> lines_;
  std::unique_ptr<EXTRIG> extTable_;
  std::unique_ptr<COPA> copaTable_;
  std::unique_ptr<DOC> docTable_;
  std::unique_ptr<plant::TCODE> lotTable_;
  std::vector<RowEntry> rows_;
  std::vector<ChangeEntry> changes_;
  std::vector<bool> lineDeleted_;
  std::vector<std::optional<plant::JobCharge>> jobCharges_;  // parallel to rows_
  std::optional<plant::JobBooking> job_{std::in_place};
  std::unique_ptr<duedates::DocumentDueRemoval> dues_;  // an invoice's due dates, which go with it
  std::vector<size_t> statistics_;  // rows_ whose statistics go back
  std::vector<uint32_t> extensions_;
  std::vector<uint32_t> copa_;
  std::vector<uint32_t> attachments_;
  std::vector<uint32_t> lotCodes_;
  std::string numdoc_;
  std::string numdocCausale_;  // the causale and section numdoc_ counts in
  std::string numdocSez_;
  std::string nprogpa_;
};

}  // namespace

bool ELIMOV(data::DataTable& doc, std::string_view cls, std::string_view side, std::string_view kind) {
  if (!doc.IsOpen() || doc.Eof()) return false;
  // Its payments and due dates may stand in a year another workstation made
  // after this one started.
  shell::RefreshYearList();
  const bool deleted = Elimov(doc, cls, side, kind).Run();
  // The word about the next year's stock waits for the document to be gone:
  // a box up between the stock change and the removal of the rows would
  // leave them apart if the program stopped meanwhile.
  TellNextYearOpeningStock();
  return deleted;
}

bool TakeBackPayment(data::DataTable& payment) {
  if (!payment.IsOpen() || payment.Eof() || rt::Left(payment.Text("CAUSALE"), 1) != "P") return false;
  // The payment's year is the one its group and due dates are read in.
  const YearScope in(duedates::YearOfFolder(payment.Folder()));
  shell::RefreshYearList();
  const std::string causale = payment.Text("CAUSALE");
  return Elimov(payment, "P", rt::SubStr(causale, 2, 1), rt::SubStr(causale, 3, 1), false).Run();
}

}  // namespace documents
