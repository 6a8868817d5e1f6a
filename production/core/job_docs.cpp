/*
 * Serves the document and work-sheet tabs of a job order by moving cursors over its tables.
 * ScopeJobDocuments narrows the header cursor first; DocumentFigures and OpeningOf then read the
 * record it stands on, and PageFigures walks the whole scope through the same row calculation.
 * JobOrderProposal opens its own tables and moves no cursor of the caller, while RemoveWorkSheet
 * deletes through the cursor it is given.
 */
#include "production/core/job_docs.h"

#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/field_values.h"
#include "data/lockr.h"
#include "documents/lines/giormag.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/movidoc.h"
#include "documents/store/savedoc.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "plant/commpa.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {
namespace {

constexpr unsigned kSheetLockSeconds = 5;

// A position past the end reads as a blank, so a short or empty causale matches no letter test
// instead of being indexed out of range.
char Letter(std::string_view causale, size_t at) { return at < causale.size() ? causale[at] : ' '; }

// Both ends take the same key, which may be just the leading part of the index key: a bare job key
// spans documents of several kinds, job plus "BAF" only the purchase invoices.
void Range(db::DbServer& t, const std::string& key) {
  t.OrderScope(db::DbServer::kTop, db::Value(key));
  t.OrderScope(db::DbServer::kBottom, db::Value(key));
  t.GoTop();
}

}  // namespace

// "_AC" passes by its third letter because its side is not 'I'; "_IC" fails that same test, and
// "BAF" fails all of them.
bool PassesLoadFilter(std::string_view causale) {
  const char cls = Letter(causale, 0), side = Letter(causale, 1), kind = Letter(causale, 2);
  return (side == 'A' && kind == 'D') || cls == 'R' || (kind == 'C' && side != 'I') || causale == "_IS";
}

bool PassesUnloadFilter(std::string_view causale) {
  const char cls = Letter(causale, 0), side = Letter(causale, 1), kind = Letter(causale, 2);
  // An internal load ("_IC", the job order's product or material given
  // back) is made from this tab, so it is listed here, where it is opened,
  // lowered or deleted: the mirror of the loads' internal unload ("_IS").
  return (side == 'V' && kind == 'D') || cls == 'S' || (kind == 'S' && side != 'I') || causale == "_IC";
}

void ScopeJobDocuments(db::DbServer& headers, std::string_view comprot, char side, char kind) {
  headers.SuspendNotification();
  headers.SetOrder("COMCDATA");
  const std::string job = plant::JobKey(comprot, 20);
  // Movements do not share one three-letter prefix, so this page ranges on the job alone and
  // leaves the choice of causali to the filter.
  if (kind == kTransport) {
    const bool loads = side == 'A';
    headers.SetFilter(
        [loads](const db::DbServer& r) {
          const std::string c = data::TextOf(r, "CAUSALE");
          return loads ? PassesLoadFilter(c) : PassesUnloadFilter(c);
        },
        loads ? "load filter" : "unload filter");
    Range(headers, job);
  } else {
    // A filter left by a transport page would hide this page's rows: "BAF" does not pass the load
    // filter.
    headers.ClearFilter();
    Range(headers, job + "B" + side + kind);
  }
  headers.ResetNotification();
}

double DocFigures::Total() const { return rt::Round(taxable + vat, 2); }

DocFigures DocumentFigures(const db::DbServer& headers) {
  const std::string causale = data::TextOf(headers, "CAUSALE");
  const std::string protocol = data::TextOf(headers, "NUMPROT");
  const double importo = data::NumberOf(headers, "IMPORTO");
  const double discount = data::NumberOf(headers, "SCONTO");
  std::vector<documents::VatGroup> groups;
  // Without a discount the groups stay empty and the header's own amounts are all that is passed
  // on.
  if (discount > 0) {
    groups = documents::RateGroups(causale, protocol, documents::StoredDecimals(headers));
  }
  const documents::DueAmounts a = documents::InvoiceAmounts(importo, data::NumberOf(headers, "IVA"), discount, groups);
  return {rt::Round(a.taxable, 2), rt::Round(a.vat, 2)};
}

// Adds amounts already rounded per document, then rounds again to drop binary residue: taxables of
// 90, 25 and 40 give 155. The caller's position is lost, and an empty scope gives zeros.
DocFigures PageFigures(db::DbServer& headers) {
  headers.SuspendNotification();
  DocFigures sum;
  for (headers.GoTop(); !headers.Eof(); headers.Skip()) {
    const DocFigures f = DocumentFigures(headers);
    sum.taxable += f.taxable;
    sum.vat += f.vat;
  }
  // The loop ends past the last record; this returns to a real one before notifications resume.
  headers.GoBottom();
  headers.ResetNotification();
  return {rt::Round(sum.taxable, 2), rt::Round(sum.vat, 2)};
}

std::string NameCaption(char side, char kind) {
  if (side == 'V') return kind == kTransport ? "Destinazione" : "Cliente";
  if (side == 'A') return kind == kTransport ? "Provenienza" : "Fornitore";
  return {};
}

// The kind comes from the causale, not the tab, as one transport page mixes several. With "X" in
// field A the side does too: "_IS" listed under 'A' opens as "I" and "S".
DocOpening OpeningOf(const db::DbServer& headers, char side, char kind, bool current) {
  if (!current) return {std::string(1, side), std::string(1, kind), 0};
  const std::string causale = data::TextOf(headers, "CAUSALE");
  const bool other = rt::AllTrim(data::TextOf(headers, "A")) == "X";
  return {std::string(1, other ? Letter(causale, 1) : side), std::string(1, Letter(causale, 2)), headers.RecNo()};
}

// For each short part, walks the order lines of its item, adds a row per line that counts, and
// proposes the remainder as a new order. An empty result can also mean that a table did not open.
std::vector<documents::lists::ProposalRow> JobOrderProposal(std::string_view comprot) {
  std::vector<documents::lists::ProposalRow> rows;
  plant::COMMPA parts({}, true, true);
  documents::GIORMAG lines({}, true, true);
  items::ITEMS items({}, true, true);
  documents::MOVIDOC orders({}, true, true);
  if (!parts.IsOpen() || !lines.IsOpen() || !items.IsOpen() || !orders.IsOpen()) return rows;  // told by the open check
  parts.SetOrder("CODT");
  Range(parts, plant::JobKey(comprot, 20) + "I");
  lines.SetOrder("CODICE");
  items.SetOrder("CODICE");
  orders.SetOrder("PROTOCOLLO");
  for (; !parts.Eof(); parts.Skip()) {
    // A part needing 10 with 4 charged is short by 6; with 12 charged the need is -2 and the part
    // is skipped.
    const double need = parts.QTA() - parts.QTAE();
    if (!(need > 0)) continue;
    documents::lists::ProposalRow part;
    part.codice = plant::PartCode(parts.COMPON());
    part.descriz = parts.DESCRIZ();
    part.qta = part.qtaOrder = need;
    // A successful search leaves the items cursor on the part's item, and the reads below depend
    // on that position.
    if (rt::AllTrim(part.codice).empty() || !items::FindCode(items, part.codice)) {
      // No item to read: a proposal at the part's own cost and unit.
      part.unita = parts.UM();
      part.costo = part.costoOrder = parts.COSTO_ULT();
      part.fornitore = part.fornOrder = documents::lists::kNoSupplier;
      rows.push_back(part);
      continue;
    }
    part.giacenza = items.GIACENZA();
    part.qtaOrd = items.QTA_ORD();
    part.qtaPre = items.QTA_PRE();
    // Only this job order's purchase order lines still open (marked "O")
    // cover its shortage; what they leave uncovered is proposed.
    double covered = 0;
    lines.OrderScope(db::DbServer::kTop, db::Value(items.CODICE()));
    lines.OrderScope(db::DbServer::kBottom, db::Value(items.CODICE()));
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (rt::RTrim(lines.CODICE()) != rt::RTrim(items.CODICE()) || rt::AllTrim(lines.M()) != "O" ||
          rt::AllTrim(lines.COMPROT()) != rt::AllTrim(comprot)) {
        continue;
      }
      const std::string oprot = lines.OPROT();
      // Seek must come before the causale test, as it puts the orders cursor on the line's header,
      // which OrderLineRow then receives. A line failing here is neither listed nor counted as
      // cover.
      if (rt::AllTrim(oprot).empty() || !orders.Seek(db::Value(oprot)) || orders.CAUSALE() != "BAO") continue;
      documents::lists::ProposalRow row = documents::lists::OrderLineRow(part, lines, orders);
      row.qta = row.qtaOrder = lines.QTA();
      rows.push_back(row);
      covered += lines.QTA();
    }
    // A need of 8 with open lines of 2 and 1 leaves 5. Rounding to three decimals keeps a tiny
    // binary remainder from becoming an order.
    const double left = rt::Round(need - covered, 3);
    if (left <= 0) continue;
    documents::lists::ProposalRow row = documents::lists::NewOrderRow(part, items);
    row.qta = row.qtaOrder = left;
    // An item with no cost of its own falls back on the part's.
    row.costo = row.costoOrder = items.COSTO_ULT() > 0 ? items.COSTO_ULT() : parts.COSTO_ULT();
    rows.push_back(row);
  }
  return rows;
}

bool RemoveWorkSheet(db::DbServer& sheets, std::string_view comprot) {
  if (sheets.Eof()) return false;
  auto sheetRows = data::OpenTable("STDETT", {}, true, true);
  if (!sheetRows || !sheetRows->IsOpen()) return false;  // told by the open check
  sheetRows->SetOrder("DOC");
  // The key joins two fields of 12 characters, so both must be padded to full width to match this
  // sheet's rows.
  Range(*sheetRows, plant::JobKey(comprot, 12) + rt::PadR(data::TextOf(sheets, "NUMDOC"), 12));
  if (!sheetRows->Eof()) {
    shell::WARNING("Impossibile effettuare la cancellazione,\rlo statino contiene delle voci !");
    return false;
  }
  // The work-sheet window holds its sheet's lock while it shows it.
  if (!data::LOCKR(sheets, kSheetLockSeconds)) {
    shell::WARNING(data::InUseMessage("Lo statino è utilizzato da un altro operatore,\rnon è possibile cancellarlo !",
                                      sheets));
    return false;
  }
  // Commit runs only if the deletion succeeded, and a failure of either returns false; the lock is
  // released in both cases.
  const bool deleted = sheets.Delete() && sheets.Commit();
  data::UNLOCKR(sheets);
  sheets.GoBottom();
  return deleted;
}

}  // namespace production
