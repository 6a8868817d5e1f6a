/*
 * Stores a finished document's totals in its header and asks the agenda for the due dates. SAVEDOC
 * finds and locks the record, writes the fields, commits, frees a lock of its own where it can,
 * and then gets the request from DueDatesOf, which takes its amounts through DueAmountsOf and
 * InvoiceAmounts. The order matters: the request is read back from the header, so it must come
 * after the writes.
 */
#include "documents/store/savedoc.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/store/kinds.h"
#include "duedates/core/inscad.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {
namespace {

constexpr unsigned kHeaderLockSeconds = 5;

// Purchases and other kinds get back the text passed in, so the caller can write the result
// without a test of its own. A credit note is settled before the deferral is looked at, which
// counts for invoices only.
std::string EInvoiceType(const SaveDocInput& in, std::string current) {
  if (in.side != 'V') return current;
  if (in.kind == 'N') return "TD04";
  if (in.kind != 'F') return current;
  switch (in.deferral) {
    case Deferral::kNone:
      return "TD01";
    case Deferral::kSameMonth:
      return "TD24";
    case Deferral::kLaterMonth:
      return "TD25";
  }
  return current;
}

}  // namespace

// Both dates become a running count of months, so January 2025 (24301) is later than December 2024
// (24300); the day plays no part.
bool LaterMonth(const rt::Date& invoice, const rt::Date& source) {
  return invoice.Year() * 12 + invoice.Month() > source.Year() * 12 + source.Month();
}

bool SAVEDOC(MOVIDOC& headers, const SaveDocInput& in) {
  if (!headers.GoTo(in.recno) || headers.Eof()) {
    shell::ERROR("Documento da completare non trovato: totali non registrati.");
    return false;
  }
  // The run holds the lock of every header it created; only a header it
  // does not hold is locked here, added to the locks the table keeps.
  const bool heldNone = headers.Locks().empty();
  // Both lock states are read before LOCKRR can change them; together they decide below whether
  // unlocking would also drop locks of the caller.
  const bool ownLock = headers.IsLocked(in.recno);
  if (!ownLock && !data::LOCKRR(headers, kHeaderLockSeconds, in.recno)) {
    shell::ERROR(data::InUseMessage(
        "Il documento protocollo " + rt::AllTrim(headers.NUMPROT()) +
            " è in uso da un altro operatore:\rtotali non registrati.",
        headers, in.recno));
    return false;
  }
  const DocTotals& t = in.totals;
  // The chain stops at the first write that fails, and Commit stands last, so it is reached only
  // when every field was accepted.
  const bool ok = headers.IVA(VatOfGroups(t.vat)) && headers.IMPORTO(t.importo) &&
                  headers.DECIMALI(DecimalsText(pricing::SettingsDecimals())) && headers.FMAG(t.fmag) &&
                  headers.MATER(t.mater) && headers.NOCOS(t.nocos) && headers.SPESE(t.spese) &&
                  headers.COSTO(t.costo) && headers.CONOCOS(t.conocos) && headers.COSPE(t.cospe) &&
                  headers.TONOME(in.destination) && headers.CODFAT(EInvoiceType(in, headers.CODFAT())) &&
                  (!in.printed || headers.ST2(kPrintedMark)) && headers.Commit();
  // The engine frees locks only all together: a lock taken here goes when
  // it is the table's only one, else it stays with the caller's.
  if (!ownLock && heldNone) data::UNLOCKR(headers);
  // Tested after the unlock, so that a failed write also gives up a lock taken for this call
  // alone.
  if (!ok) {
    shell::ERROR("Registrazione dei totali del documento protocollo " + rt::AllTrim(headers.NUMPROT()) +
                 " fallita.");
    return false;
  }
  // A document discount is taken from each VAT code, as the form and the
  // invoice take it.
  if (const std::optional<DueDateRequest> due = DueDatesOf(headers, t.codes.empty() ? t.vat : t.codes)) {
    duedates::InscadArgs args;
    args.subject = due->subject;
    args.paymentCode = due->paymentCode;
    args.protocol = due->protocol;
    args.number = due->number;
    args.date = due->date;
    args.taxable = due->taxable;
    args.vat = due->vat;
    args.causale = due->causale;
    args.payable = due->payable;
    args.postToJournal = due->postToJournal;
    args.message = false;  // existing due dates are told only when their total differs
    args.write = true;
    duedates::INSCAD(args);
  }
  return true;
}

std::string DecimalsText(pricing::AmountDecimals decimals) {
  return std::to_string(decimals.price) + std::to_string(decimals.quantity);
}

// Takes exactly two characters after trimming, price decimals 2 or 5 and quantity decimals 0 to 3:
// "53" gives 5 and 3, while "43" or "5" gives nullopt.
std::optional<pricing::AmountDecimals> RecordedDecimals(std::string_view text) {
  const std::string t = rt::AllTrim(text);
  if (t.size() != 2 || (t[0] != '2' && t[0] != '5') || t[1] < '0' || t[1] > '3') return std::nullopt;
  return pricing::AmountDecimals{t[0] - '0', t[1] - '0'};
}

// With 150, 27, a discount of 10 and no groups, the result is 135 and 24.30, left unrounded; with
// groups, the sums over the summary are rounded to the cent. A discount of zero or less returns
// both figures unchanged.
DueAmounts InvoiceAmounts(double importo, double iva, double discount, const std::vector<VatGroup>& groups) {
  if (discount > 0 && !groups.empty()) {
    double taxable = 0, vat = 0;
    for (const SummaryGroup& g : InvoiceSummary(groups, discount)) {
      taxable += g.taxable;
      vat += g.vat;
    }
    return {rt::Round(taxable, 2), rt::Round(vat, 2)};
  }
  if (discount > 0) {
    const double kept = (100 - discount) / 100;
    return {importo * kept, iva * kept};
  }
  return {importo, iva};
}

DueAmounts DueAmountsOf(const MOVIDOC& headers, const std::vector<VatGroup>& groups) {
  DueAmounts due = InvoiceAmounts(headers.IMPORTO(), headers.IVA(), headers.SCONTO(), groups);
  if (rt::AllTrim(headers.SPAY()) == "S") due.vat = 0;
  return due;
}

std::optional<DueDateRequest> DueDatesOf(const MOVIDOC& headers, const std::vector<VatGroup>& groups) {
  const std::string causale = headers.CAUSALE();
  if (!shell::Glob().settings.scadenze || !IsDocumentCausale(causale) || CausaleKind(causale) != 'F') {
    return std::nullopt;
  }
  const DueAmounts due = DueAmountsOf(headers, groups);
  DueDateRequest r;
  r.subject = headers.NOME();
  r.paymentCode = headers.COD_PAG();
  r.protocol = headers.NUMPROT();
  r.number = headers.NUMDOC();
  r.date = headers.DATADOC();
  r.taxable = due.taxable;
  r.vat = due.vat;
  r.causale = std::string("P") + CausaleSide(causale) + CausaleKind(causale);
  r.payable = CausaleSide(causale) == 'A';
  r.postToJournal = shell::Glob().settings.autoC;
  return r;
}

}  // namespace documents
