// The copy of the customer's last sale into a new sales document: the
// customer's newest sales DDT of the most recent year that has one, else
// the newest sales invoice, searched back through the year folders. A job
// order's document is no sale to copy: what it delivered was the job
// order's. The copied rows are rows of this document like typed ones: each
// moves the stock through the stock routine and joins the snapshot as
// added, so that abandoning the document takes them back. The boxes of the
// copy wait until its rows are shown; a row the stock refuses is named in
// the copy's own message, with the reason, never in a box of its own.
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/strhelp.h"
#include "data/lockr.h"
#include "platform/rt/held_boxes.h"
#include "documents/form/conversion_note.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/modqp.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "records/extrig.h"

namespace documents::form {

namespace {

struct SourceRow {
  std::string code, noV, ext, nComp, descr, discount, unit, tipo, vatCode;
  double qty = 0, price = 0, costV = 0, costS = 0, rate = 0;
};

struct Found {
  std::string folder;    // year folder of the document
  std::string protocol;
  std::string field;     // DPROT or FPROT
};

std::optional<Found> FindLastSale(const std::string& name, const std::string& ownProtocol) {
  const shell::Globals& g = shell::Glob();
  int year = static_cast<int>(rt::Val(g.workingYear));
  bool first = true;
  while (true) {
    const std::string y = std::to_string(year);
    if (!first && std::find(g.yearList.begin(), g.yearList.end(), y) == g.yearList.end()) return std::nullopt;
    const std::string folder = first ? g.yearFolder : g.dataFolder + y + "/";
    MOVIDOC h(folder, true, true);
    if (h.IsOpen()) {
      h.SetOrder("NOME");
      h.OrderScope(db::DbServer::kTop, db::Value(name));
      h.OrderScope(db::DbServer::kBottom, db::Value(name));
      std::string invoice;
      for (bool ok = h.GoBottom(); ok && !h.Eof() && !h.Bof(); ok = h.Skip(-1)) {
        if (first && h.NUMPROT() == ownProtocol) continue;
        if (!rt::AllTrim(h.COMPROT()).empty()) continue;
        const std::string c = h.CAUSALE();
        // The newest invoice met is the candidate; a DDT wins over any.
        if (c == "BVF" && invoice.empty()) invoice = h.NUMPROT();
        if (c == "BVD") return Found{folder, h.NUMPROT(), "DPROT"};
      }
      if (!invoice.empty()) return Found{folder, invoice, "FPROT"};
    }
    first = false;
    --year;
  }
}

}  // namespace

void MoviformLogic::CopyLastSale() {
  const std::string name = rt::RTrim(st_.ctl.CCBNOME);
  const std::optional<Found> found = FindLastSale(name, st_.CNUMPROT);
  if (!found) return;
  std::vector<SourceRow> source;
  {
    GIORMAG lines(found->folder, true, true);
    EXTRIG ext(found->folder, true, true);
    lines.SetOrder(found->field);
    lines.OrderScope(db::DbServer::kTop, db::Value(found->protocol));
    lines.OrderScope(db::DbServer::kBottom, db::Value(found->protocol));
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      SourceRow r;
      r.code = lines.CODICE();
      r.qty = lines.QTA();
      r.noV = rt::AllTrim(lines.NO_V());
      if (SeekExtension(ext, lines.NEXTRIG())) r.ext = rt::RTrim(ext.DEXT());
      r.nComp = rt::AllTrim(lines.N_COMP());
      r.descr = lines.DESCRIZ();
      r.price = lines.LISTUFF();
      r.costV = lines.COSTO_V();
      r.costS = lines.COSTO_S();
      r.discount = rt::AllTrim(lines.SCONTO());
      r.unit = lines.UNITA();
      r.tipo = rt::AllTrim(lines.TIPO());
      r.vatCode = lines.COD_IVA();
      r.rate = lines.ALI_IVA();
      source.push_back(r);
    }
  }
  if (source.empty()) return;
  const std::string chain = st_.CTIPODOC + "PROT";
  const std::string mark = StockMarkOf(st_.CCAUS, st_.CSTATO, st_.CCOMPROT);
  // A copied row costs as the same row typed would: the item's cost for
  // this customer, never the selling price of the sale it comes from.
  items::ITEMS itemTable({}, true, true);
  itemTable.SetOrder("CODICE");
  auto costOf = [&](const SourceRow& s) {
    return items::FindCode(itemTable, s.code) ? pricing::FCOSTO(itemTable, name, st_.CLATO).cost : 0.0;
  };
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a kill
  rt::HeldBoxes boxes;
  std::vector<std::string> refused;  // a row left out, and why
  bool shortOfStock = false;         // one of them for want of stock
  lines_->SuspendNotification();
  size_t i = 0;
  while (i < source.size()) {
    // One group: a row and the component rows that follow it.
    size_t end = i + 1;
    while (end < source.size() && !source[end].noV.empty()) ++end;
    const std::string counter = shell::CODICE1(st_.CULTRIGA, 5);
    const std::string key = st_.CNUMPROT + counter;
    std::vector<size_t> added;
    bool written = true;
    for (size_t k = i; k < end && written; ++k) {
      const SourceRow& s = source[k];
      const bool component = k > i;
      if (!lines_->Append()) {
        written = false;
        break;
      }
      lines_->PutText(chain, st_.CNUMPROT);
      lines_->CODICE(s.code);
      const double cost = component ? s.costS : costOf(s);
      if (!component) {
        lines_->DESCRIZ(s.descr);
        lines_->LISTUFF(s.price);
        lines_->COSTO_V(s.costV);
        lines_->COSTO_S(cost);
        lines_->SCONTO(s.discount);
        lines_->UNITA(s.unit);
      } else {
        lines_->COSTO_S(s.costS);
      }
      lines_->NEXTRIG(key);
      if (!s.nComp.empty()) lines_->N_COMP(key);
      lines_->QTA(s.qty);
      lines_->NO_V(s.noV);
      std::string tipo = s.tipo;
      if (tipo == "P") tipo = LineKindOf("P", s.descr).tipo;
      lines_->TIPO(tipo);
      lines_->COD_IVA(s.vatCode);
      lines_->ALI_IVA(s.rate);
      lines_->M(mark);
      lines_->COMPROT(st_.CCOMPROT);
      lines_->Commit();
      RowEntry e;
      e.state = 2;
      e.recno = lines_->RecNo();
      e.code = s.code;
      e.descr = component ? std::string() : s.descr;
      e.qtyNow = 0;  // its stock is moved below
      e.priceNow = component ? 0 : s.price;
      e.discNow = component ? std::string() : s.discount;
      e.unitCost = cost;
      e.aliIva = s.rate;
      e.tipo = tipo;
      e.nextrig = key;
      e.noV = s.noV;
      st_.ARIGHE.push_back(e);
      added.push_back(st_.ARIGHE.size() - 1);
      if (!component && !s.ext.empty()) {
        EXTRIG ext;
        if (ext.Append()) {
          ext.NRIGA(key);
          ext.DEXT(s.ext);
          ext.Commit();
          st_.ARIGHE.back().ext = ext.RecNo();
          data::UNLOCKR(ext);
        }
      }
    }
    // The group moves the stock as a typed row would; a refusal takes the
    // group's rows out again.
    bool booked = written && !added.empty();
    const size_t boxesBefore = boxes.Held();
    // A job order's document charges the row to the job order too, its
    // record held before the stock moves.
    plant::JobBooking job(&st_.toldGoneJobs);
    std::optional<plant::JobCharge> charge;
    if (booked && ChargesJobOrder(st_.CCOMPROT, mark)) {
      const SourceRow& s = source[i];
      std::string tipo = s.tipo;
      if (tipo == "P") tipo = LineKindOf("P", s.descr).tipo;
      charge = plant::JobCharge{st_.CLATO, st_.CTIPODOC, st_.CCOMPROT, tipo,          s.code,
                                s.descr,   "",           s.qty,         s.qty * JobNet(s.price, s.discount)};
      if (lines_->KeepsMade()) charge->made = 0;  // a new line has produced nothing yet
      booked = ReserveJobCharge(job, *charge);
    }
    if (booked && !mark.empty()) {
      std::vector<ChangeEntry> changes{{.row = st_.ARIGHE[added[0]].recno, .qty = source[i].qty, .mark = mark}};
      booked = Stock(changes);
    }
    if (booked) {
      if (charge) {
        KeepMade(job, *charge, st_.ARIGHE[added[0]].recno);
        BookJobCharge(job, *charge);
      }
      for (size_t k = 0; k < added.size(); ++k) st_.ARIGHE[added[k]].qtyNow = source[i + k].qty;
      st_.CULTRIGA = counter;
    } else {
      // Each row says why it was left out; where stock can be had is said
      // once, after the list.
      std::string why;
      for (std::string t : boxes.Take(boxesBefore)) {
        const std::string way = "\r" + ShortageHint(kOpChange);
        if (const size_t at = t.find(way); at != std::string::npos) {
          t.erase(at);
          shortOfStock = true;
        }
        why += (why.empty() ? "" : " ") + rt::StrTran(t, "\r", " ");
      }
      refused.push_back(rt::AllTrim(source[i].descr) + (why.empty() ? std::string() : ": " + why));
      for (auto it = added.rbegin(); it != added.rend(); ++it) {
        RowEntry& e = st_.ARIGHE[*it];
        if (lines_->GoTo(e.recno)) {
          lines_->Delete();
          lines_->Commit();
        }
        if (e.ext != 0) {
          EXTRIG ext;
          if (ext.GoTo(e.ext) && data::LOCKR(ext, 2)) {
            ext.Delete();
            ext.Commit();
          }
          data::UNLOCKR(ext);
        }
        st_.ARIGHE.erase(st_.ARIGHE.begin() + static_cast<long>(*it));
      }
    }
    i = end;
  }
  lines_->ResetNotification();
  if (ui_.refreshGrid) ui_.refreshGrid();
  RICALCOLA();
  // Rows the user did not type are said, not slipped in; rows left out
  // are said with them.
  size_t copied = 0;
  for (const RowEntry& e : st_.ARIGHE) copied += e.state == 2 ? 1 : 0;
  const std::string sale = std::string(found->field == "DPROT" ? "D.D.T." : "Fattura") + " protocollo " +
                           rt::AllTrim(found->protocol);
  std::string text;
  if (copied > 0) {
    text = "Sono state copiate le righe dell'ultima vendita al cliente (" + sale + ").";
    if (!refused.empty()) text += "\rNon sono state copiate:";
  } else if (!refused.empty()) {
    text = "Le righe dell'ultima vendita al cliente (" + sale + ") non sono state copiate:";
  }
  for (const std::string& r : refused) text += "\r- " + r;
  if (shortOfStock) text += kShortageWay;
  boxes.Release();
  if (!text.empty()) shell::IMSG(text);
}

}  // namespace documents::form
