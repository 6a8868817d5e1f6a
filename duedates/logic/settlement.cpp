/*
 * Settles a due date in one of two ways: by registering a payment on the document it names, or by
 * writing a new order from the items it refers to. PrepareSettlement builds a SettlementPlan from
 * the due date, and CarryOutSettlement hands that plan to Pay or Order according to its kind. The
 * payment side finds its document through the key KeyOf builds, holds the record while the payment
 * is registered, then lets it go before settling it. The order side works from field values
 * already copied into the plan, so it never returns to the source items.
 */
#include "duedates/logic/settlement.h"

#include <cstdlib>
#include <memory>
#include <variant>

#include "accounts/payment_entry_date.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "duedates/core/due_document.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/payment_year.h"
#include "duedates/core/toact.h"
#include "duedates/core/todo.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/nprot.h"
#include "registry/lookups.h"

namespace duedates {
namespace {

// Fields carried from a copied item to the new order line. OPROT, M and NEXTRIG are not listed
// because Order gives them values of its own.
constexpr const char* kItemFields[] = {"CODICE", "DESCRIZ", "UNITA", "QTA",  "LISTUFF",
                                       "SCONTO", "COD_IVA", "ALI_IVA", "TIPO"};
constexpr char kManualOrder[] = "Assegnazione del protocollo fallita !\rIl documento deve essere creato manualmente.";
constexpr char kDocumentInUse[] = "Il documento della scadenza è utilizzato da un altro operatore:";
constexpr char kDocumentChanged[] = "Il documento della scadenza è stato eliminato o cambiato da un altro operatore:";
constexpr char kDocumentNotFound[] =
    "Il numero o la data del documento della scadenza sono stati cambiati e la scadenza non li porta ancora:";
constexpr char kDocumentUnread[] = "Il documento della scadenza non si può leggere:";
// Second line of the warnings that stop a payment, joined to the first with "\r". kNotGrouped
// already carries the same ending.
constexpr char kNotRegistered[] = "il pagamento non è stato registrato.";
constexpr char kNotGrouped[] =
    "Il documento della scadenza non è stato aggiornato:\ril pagamento non è stato registrato.";
constexpr char kNoPaymentService[] =
    "La registrazione del pagamento dalla scadenza non è ancora disponibile:\rregistrare il pagamento dal "
    "documento.";

// Takes the current record's values in field order. With skipKey the NRIGA field is left out, so
// that Order can give the copied extension row a new key without the old one overwriting it.
std::vector<std::pair<std::string, db::Value>> Copy(const db::DbServer& table, bool skipKey) {
  std::vector<std::pair<std::string, db::Value>> out;
  for (const auto& f : table.Fields()) {
    if (skipKey && f.name == "NRIGA") continue;
    out.emplace_back(f.name, table.FieldGet(f.name));
  }
  return out;
}

// Returns a pointer into `fields`, good only while that vector is left unchanged, or null when no
// field has exactly this name.
const db::Value* Find(const std::vector<std::pair<std::string, db::Value>>& fields, std::string_view name) {
  for (const auto& [n, v] : fields) {
    if (n == name) return &v;
  }
  return nullptr;
}

// The last part puts the two letters kept in the plan back behind a "P": side "A" and kind "B"
// give "PAB".
DueDocumentKey KeyOf(const SettlementPlan& plan) {
  return {plan.protocol, plan.number, plan.documentDate, "P" + plan.side + plan.kindLetter};
}

// The payment of `plan` for the document `doc` (none found: its protocol alone).
PaymentRequest RequestOf(const SettlementPlan& plan, const std::optional<DocumentRef>& doc) {
  PaymentRequest request;
  request.side = plan.side;
  request.kind = plan.kindLetter;
  request.amount = plan.amount;
  request.protocol = plan.protocol;
  request.identity = plan.protocol;
  if (doc) {
    // A document with a blank identity has no group yet, so the plan's protocol set above stays as
    // the identity.
    if (!rt::AllTrim(doc->identity).empty()) request.identity = doc->identity;
    request.number = doc->number;
    request.documentDate = doc->date;
    request.year = doc->year;
  }
  return request;
}

// The document's number and date, read again under its hold: another desk
// may have renumbered or redated it while this one waited for it, and a
// payment names its document by them.
bool ReadAgainUnderTheHold(data::DataTable& doc, DocumentRef& found) {
  // The record number alone is not enough: the record must still be there, not deleted, and carry
  // the protocol it was found with.
  if (!doc.GoTo(found.recno) || doc.RecNo() != found.recno || doc.Deleted() ||
      doc.Text("NUMPROT") != found.protocol) {
    return false;
  }
  found.number = doc.Text("NUMDOC");
  const db::Value date = doc.FieldGet("DATADOC");
  // A DATADOC value that holds no date becomes an empty date.
  const auto* day = std::get_if<rt::Date>(&date);
  found.date = day != nullptr ? *day : rt::Date();
  return true;
}

// Whether a document of the due date's protocol, side and kind carries its
// date with another number, or its number with another date.
bool NamedOtherwise(const SettlementPlan& plan) {
  DueDocumentKey byDate = KeyOf(plan), byNumber = KeyOf(plan);
  // Each key keeps one of number and date and blanks the other. A key whose remaining part is
  // blank as well is not looked up, because it would match on protocol, side and kind alone.
  byDate.number.clear();
  byNumber.date = rt::Date();
  return (!byDate.date.IsEmpty() && FindDueDocument(byDate)) ||
         (!rt::AllTrim(byNumber.number).empty() && FindDueDocument(byNumber));
}

// The document `found`, read in `doc`, held for its payment; or the clerk
// told who holds it, nothing paid.
bool HoldPaidDocument(data::DataTable& doc, const DocumentRef& found) {
  // On true the hold belongs to the caller, which must release it with UNLOCKR on every way out.
  if (data::LOCKR(doc, 5)) return true;
  shell::WARNING(data::InUseMessage(kDocumentInUse, doc, found.recno) + "\r" + kNotRegistered);
  return false;
}

// The result and `paid` answer different questions. `paid` turns true once an amount has been
// registered, while the result also depends on settling the document afterwards. False with `paid`
// true therefore means the payment exists, and the caller must check `paid` before trying again.
bool Pay(const SettlementPlan& plan, std::string_view subject, const rt::Date& paymentDate, bool accounting,
         const std::string& paymentYear, const rt::Date& entryDate, bool& paid,
         const std::function<void(const std::string&)>& ownPayment) {
  std::optional<DocumentRef> found = FindDueDocument(KeyOf(plan));
  // Its document found by its date with another number, or by its number
  // with another date, was renumbered or redated since its due dates were
  // written: a payment naming what the due date names would pay nothing.
  if (!found && NamedOtherwise(plan)) {
    shell::WARNING(std::string(kDocumentNotFound) + "\r" + kNotRegistered);
    return false;
  }
  // The document is held from before its number is read until its payment
  // is written, as its own payment holds it: nobody renumbers it meanwhile.
  std::unique_ptr<data::DataTable> doc;
  if (found) {
    doc = data::OpenTable("MOVIDOC", TablesFolderOf(found->year));
    // The record number found by the lookup only has meaning in the table of the document's own
    // year, which is why that folder is opened.
    if (!doc || !doc->IsOpen() || !doc->GoTo(found->recno)) {
      shell::ERROR(std::string(kDocumentUnread) + "\r" + kNotRegistered);
      return false;
    }
    if (!HoldPaidDocument(*doc, *found)) return false;
    if (!ReadAgainUnderTheHold(*doc, *found)) {
      data::UNLOCKR(*doc);
      shell::WARNING(std::string(kDocumentChanged) + "\r" + kNotRegistered);
      return false;
    }
    // The document opens its group, in its own year, for its payments to
    // follow it.
    const bool grouped = !rt::AllTrim(doc->Text("IDENTIPROT")).empty() ||
                         (doc->PutText("IDENTIPROT", doc->Text("NUMPROT")) && doc->Commit());
    // A document already in a group keeps its identity. Otherwise its own protocol is written and
    // committed: protocol 00123 with a blank IDENTIPROT opens group 00123. If that fails, nothing
    // has been sent to PAGFAT yet.
    if (!grouped) {
      data::UNLOCKR(*doc);
      shell::ERROR(kNotGrouped);
      return false;
    }
    // Read back so that RequestOf sends the identity now on the record, not the one seen at lookup
    // time, which may have been blank.
    found->identity = doc->Text("IDENTIPROT");
  }
  PaymentRequest request = RequestOf(plan, found);
  request.subject = std::string(subject);
  request.date = paymentDate;
  request.accounting = accounting;
  request.paymentYear = paymentYear;
  request.entryDate = entryDate;
  request.written = ownPayment;
  // Three outcomes: no value when the payment service is not available, zero to two decimals when
  // nothing was registered, any other amount when the payment was made.
  const std::optional<double> registered = PAGFAT(request);
  // Let go before the document is settled, which holds it in turn.
  if (doc) data::UNLOCKR(*doc);
  if (!registered) {
    shell::WARNING(kNoPaymentService);
    return false;
  }
  if (rt::IsZero(*registered, 2)) return false;  // PAGFAT told why
  // Set before settling, so that a failure there still reports the payment as made.
  paid = true;
  // Settled by what covers it now, this payment among the earlier ones, by
  // the same rule as a payment typed on the document.
  return !found || SettleDocument(*found, paymentDate);
}

// Draws the protocol and the document number, then writes the header, the lines and their
// extension rows. A failed header stops the order; a failed line makes the result false, but the
// remaining lines are still tried.
bool Order(const SettlementPlan& plan, std::string_view subject, const rt::Date& today, const std::string& folder) {
  const std::optional<std::string> protocol = documents::NPROT("1");
  if (!protocol) {
    shell::WARNING(kManualOrder);
    return false;
  }
  const std::optional<std::string> number = documents::NPROT("3");
  if (!number) {
    // The protocol already drawn is handed back to NPROT, since no order will use it.
    documents::NPROT("1", *protocol);
    shell::WARNING(kManualOrder);
    return false;
  }
  std::unique_ptr<data::DataTable> doc = data::OpenTable("MOVIDOC", folder);
  std::unique_ptr<data::DataTable> lines = data::OpenTable("GIORMAG", folder);
  std::unique_ptr<data::DataTable> ext = data::OpenTable("EXTRIG", folder);
  // All three tables must be open before the first write, so a missing one does not leave a header
  // without lines.
  if (!doc || !doc->IsOpen() || !lines || !lines->IsOpen() || !ext || !ext->IsOpen()) return false;
  // The chain of && stops at the first field refused. Taxable amount and VAT go into separate
  // fields, and today serves as both protocol date and document date.
  const auto header = data::AppendRecord(*doc, [&](db::DbServer&) {
    return doc->PutText("NUMPROT", *protocol) && doc->FieldPut("DATAPROT", db::Value(today)) &&
           doc->PutText("NOME", subject) && doc->PutText("CAUSALE", "BVO") && doc->PutText("NUMDOC", *number) &&
           doc->FieldPut("DATADOC", db::Value(today)) && doc->PutText("STATO", "R") &&
           doc->PutText("COD_PAG", plan.codpag) && doc->PutNum("SCONTO", plan.sconto) &&
           doc->PutNum("IMPORTO", plan.taxable) && doc->PutNum("IVA", plan.vat);
  });
  if (header != data::WriteResult::kWritten) return false;
  bool written = true;
  int line = 0;
  for (const ItemCopy& item : plan.items) {
    ++line;
    // Links a line to its extension row: the new protocol followed by the line number padded on
    // the left to five characters. An item without an extension gets an empty link and no EXTRIG
    // row.
    const std::string nextrig = item.extension.empty() ? std::string() : *protocol + rt::PadL(std::to_string(line), 5);
    // The append stands before `&& written` on purpose: with the operands swapped, one failed line
    // would keep the later ones from being written.
    written = data::AppendRecord(*lines, [&](db::DbServer&) {
                bool ok = lines->PutText("OPROT", *protocol) && lines->PutText("M", "O") &&
                          lines->PutText("NEXTRIG", nextrig);
                for (const char* f : kItemFields) {
                  // A field the source item lacks is passed over and does not count as a failure.
                  if (const db::Value* v = Find(item.fields, f)) ok = ok && lines->FieldPut(f, *v);
                }
                return ok;
              }) == data::WriteResult::kWritten &&
              written;
    if (nextrig.empty()) continue;
    written = data::AppendRecord(*ext, [&](db::DbServer&) {
                bool ok = ext->PutText("NRIGA", nextrig);
                for (const auto& [name, value] : item.extension) ok = ok && ext->FieldPut(name, value);
                return ok;
              }) == data::WriteResult::kWritten &&
              written;
  }
  return written;
}

}  // namespace

double ItemNet(double price, double quantity, std::string_view discount) {
  return pricing::LineAmount(price, quantity, discount);
}

// RIFACT decides the path. When filled, the amounts are computed from the items and the shown
// amount and category are ignored; when blank, the shown amount is what gets paid. If there are no
// items, or a payment lacks a protocol or a positive amount, the kind keeps its initial value.
SettlementPlan PrepareSettlement(TODO& todo, std::string_view subject, double shownAmount,
                                 std::string_view shownCategory) {
  SettlementPlan plan;
  const std::string causale = todo.CAUSALE();
  plan.side = rt::SubStr(causale, 2, 1);
  plan.kindLetter = rt::SubStr(causale, 3, 1);
  const std::string rifact = todo.RIFACT();
  if (!rt::AllTrim(rifact).empty()) {
    const registry::Conditions cond = registry::COND4SOGG(subject);
    plan.codpag = cond.codpag;
    plan.sconto = cond.sconto;
    TOACT items(todo.Folder(), true, true);
    std::unique_ptr<data::DataTable> ext = data::OpenTable("EXTRIG", todo.Folder(), true, true);
    items.SetOrder("rifact");
    // Top and bottom of the scope are the same value, so the loop meets only the items of this
    // reference. The order has to be chosen first, as the scope applies to its key.
    items.OrderScope(db::DbServer::kTop, rifact);
    items.OrderScope(db::DbServer::kBottom, rifact);
    if (ext && ext->IsOpen()) ext->SetOrder("NRIGA");
    for (items.GoTop(); !items.Eof(); items.Skip(1)) {
      ItemCopy copy;
      copy.fields = Copy(items, false);
      if (ext && ext->IsOpen() && ext->Seek(items.RIFACT()) && ext->Found()) copy.extension = Copy(*ext, true);
      const double net = ItemNet(items.LISTUFF(), items.QTA(), items.SCONTO());
      plan.taxable += net;
      // VAT is rounded line by line, the taxable amount only at the end. Three lines of 10.03 at
      // 22% give 2.21 each, 6.63 in all, where rounding once would give 6.62.
      plan.vat += rt::Round(net * items.ALI_IVA() / 100, 2);
      plan.items.push_back(std::move(copy));
    }
    plan.taxable = rt::Round(plan.taxable, 2);
    plan.vat = rt::Round(plan.vat, 2);
    // The order's amount is the taxable total, without VAT.
    plan.amount = plan.items.empty() ? 0 : plan.taxable;
    if (!plan.items.empty()) plan.kind = SettlementPlan::Kind::kOrder;
    return plan;
  }
  plan.amount = shownAmount;
  plan.protocol = todo.N_PROT();
  plan.number = todo.NDOC();
  plan.documentDate = todo.DATADOC();
  if (!rt::AllTrim(plan.protocol).empty() && shownAmount > 0) {
    plan.kind = SettlementPlan::Kind::kPayment;
    plan.rbokSettledByHand = rt::AllTrim(shownCategory) == kRiBa;
  }
  return plan;
}

// `paid` may be null; otherwise it is cleared first and can turn true only for a payment, so a
// successful order leaves it false. A plan that is neither payment nor order does nothing and
// returns true.
bool CarryOutSettlement(const SettlementPlan& plan, std::string_view subject, const rt::Date& paymentDate,
                        bool accounting, const rt::Date& today, const std::string& folder, bool* paid,
                        const std::function<void(const std::string&)>& ownPayment,
                        const std::string& paymentYear, const rt::Date& entryDate) {
  shell::RefreshYearList();
  bool registered = false;
  if (paid != nullptr) *paid = false;
  if (plan.kind == SettlementPlan::Kind::kPayment) {
    const bool done = Pay(plan, subject, paymentDate, accounting, paymentYear, entryDate, registered, ownPayment);
    if (paid != nullptr) *paid = registered;
    return done;
  }
  if (plan.kind == SettlementPlan::Kind::kOrder) return Order(plan, subject, today, folder);
  return true;
}

// Tries the hold and releases it at once, so true reserves nothing and Pay must take the hold
// again. On false the clerk has already been warned by HoldPaidDocument.
bool PaidDocumentFree(const SettlementPlan& plan) {
  if (plan.kind != SettlementPlan::Kind::kPayment) return true;
  const std::optional<DocumentRef> found = FindDueDocument(KeyOf(plan));
  // Not found or not read, the payment itself tells why it is not made.
  if (!found) return true;
  const std::unique_ptr<data::DataTable> doc = data::OpenTable("MOVIDOC", TablesFolderOf(found->year));
  if (!doc || !doc->IsOpen() || !doc->GoTo(found->recno)) return true;
  if (!HoldPaidDocument(*doc, *found)) return false;
  data::UNLOCKR(*doc);
  return true;
}

// Works from the due date itself, so no plan is needed. The year comes from the document found, or
// from an empty string when there is none, combined with `paymentYear` by PaymentYearFor. It then
// selects the folder and, as a number, the year passed on: "2024" becomes 2024.
std::optional<rt::Date> SettlementEntryDate(const TODO& todo, const rt::Date& paymentDate,
                                            const std::string& paymentYear) {
  const DueDocumentKey key = DueDocumentKeyOf(todo);
  const std::optional<DocumentRef> found = FindDueDocument(key);
  const std::string year = PaymentYearFor(found ? found->year : std::string(), paymentYear);
  return accounts::PaymentEntryDate("P" + rt::SubStr(key.causale, 2, 2), TablesFolderOf(year),
                                    std::atoi(year.c_str()), paymentDate);
}

// Builds its request through RequestOf as Pay does, but without holding or changing the document.
// One that has no group yet is asked for by the plan's protocol.
std::optional<PaymentGroupState> PaymentGroupOf(const SettlementPlan& plan) {
  if (plan.kind != SettlementPlan::Kind::kPayment) return std::nullopt;
  return PaymentGroup(RequestOf(plan, FindDueDocument(KeyOf(plan))));
}

// Registers no payment: it looks the document up by the plan's key and settles it as of `date`.
bool SettlePlanDocument(const SettlementPlan& plan, const rt::Date& date) {
  return SettleDueDocument(KeyOf(plan), date);
}

}  // namespace duedates
