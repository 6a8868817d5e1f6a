// Import of rows from an earlier document: the item rows of an earlier
// sales order or quote into an order, or the rows of an other movement of
// the same subject into an invoice (one per line or one total per VAT
// code), that movement then closed into the invoice's group.
//
// The imported rows are rows of this document like typed ones: on a kind
// that moves stock or books orders they move it through the stock routine
// and join the snapshot as added, so abandoning takes them back. The
// movement's header is written under its own lock.
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/strhelp.h"
#include "data/lockr.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/job_charge.h"
#include "documents/store/kinds.h"
#include "items/core/items.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "tables/core/lookups.h"

namespace documents::form {

namespace {

// The description of an item with its model, when the setting asks for it.
std::string ItemDescription(const items::ITEMS& it) {
  std::string d = rt::RTrim(it.DESCRIZ());
  const std::string model = rt::AllTrim(it.MOD());
  if (shell::Glob().settings.moDes && !model.empty()) d += " [" + model + "]";
  return d;
}

}  // namespace

uint32_t MoviformLogic::AppendImportedRow(const std::function<void(GIORMAG&)>& fill, bool book) {
  const std::string counter = shell::CODICE1(st_.CULTRIGA, 5);
  if (!lines_->Append()) return 0;
  fill(*lines_);
  lines_->NEXTRIG(st_.CNUMPROT + counter);
  const std::string mark = book ? StockMarkOf(st_.CCAUS, st_.CSTATO, st_.CCOMPROT) : std::string();
  lines_->M(mark);
  lines_->COMPROT(st_.CCOMPROT);
  lines_->QTAPROD(0);  // a new line has produced nothing yet, whatever its source counted
  lines_->Commit();
  RowEntry e = EntryOfLine(*lines_);
  e.state = 2;
  e.unitCost = lines_->COSTO_C();
  const double qty = lines_->QTA();
  st_.ARIGHE.push_back(e);
  bool booked = true;
  // A job order's document charges the row to the job order too, its
  // record held before the stock moves.
  plant::JobBooking job(&st_.toldGoneJobs);
  const std::optional<plant::JobCharge> charge = JobChargeOf(e, qty, qty * JobNet(e.priceNow, e.discNow));
  if (charge) booked = ReserveJobCharge(job, *charge);
  if (booked && !mark.empty() && !rt::AllTrim(e.code).empty()) {
    std::vector<ChangeEntry> changes{{.row = e.recno, .qty = qty, .mark = mark}};
    booked = Stock(changes);
  }
  if (booked && charge) {
    KeepMade(job, *charge, e.recno);
    BookJobCharge(job, *charge);
  }
  if (!booked) {
    // Its stock could not move: the row does not stay.
    st_.ARIGHE.pop_back();
    if (lines_->GoTo(e.recno)) {
      lines_->Delete();
      lines_->Commit();
    }
    return 0;
  }
  st_.ARIGHE.back().qtyNow = qty;
  st_.CULTRIGA = counter;
  return e.recno;
}

void MoviformLogic::IMPORTAORD() {
  if (!st_.LMODIFICABILE()) return;
  if (!st_.Stored() && !SALVA().empty()) return;
  if (!ui_.chooseImport) return;
  const std::optional<ImportChoice> choice = ui_.chooseImport(st_.CLATO, st_.CTIPODOC, rt::RTrim(st_.ctl.CCBNOME));
  if (!choice) return;
  const std::string chosen = ProtocolKey(choice->protocol);
  GIORMAG source({}, true, true);
  lines_->SuspendNotification();
  if (st_.CTIPODOC == "O") {
    source.SetOrder("OPROT");
    source.OrderScope(db::DbServer::kTop, db::Value(chosen));
    source.OrderScope(db::DbServer::kBottom, db::Value(chosen));
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    EXTRIG ext;
    const std::string subject = rt::RTrim(st_.ctl.CCBNOME);
    for (source.GoTop(); !source.Eof(); source.Skip()) {
      if (rt::AllTrim(source.TIPO()) != "I") continue;
      std::string descr = source.DESCRIZ();
      double price = source.LISTUFF();
      std::string discount = rt::AllTrim(source.SCONTO());
      std::string vat = source.COD_IVA();
      double cost = 0;
      if (!rt::AllTrim(source.CODICE()).empty() && it.Seek(db::Value(source.CODICE()))) {
        const pricing::PriceData data = pricing::FCOSTO(it, subject, st_.CLATO);
        vat = data.codIva;
        cost = data.cost;
        if (st_.CLATO == "A") {
          descr = ItemDescription(it);
          price = data.cost;
          discount = data.sconto;
        } else if (choice->checkBox) {
          descr = ItemDescription(it);
          price = data.price;
        }
      }
      st_.FULTPREZZO = price;
      const std::string sourceKey = source.NEXTRIG();
      const uint32_t recno = AppendImportedRow(
          [&](GIORMAG& g) {
            g.OPROT(st_.CNUMPROT);
            g.CODICE(source.CODICE());
            g.QTA(source.QTA());
            g.DESCRIZ(descr);
            g.UNITA(source.UNITA());
            g.LU2(source.LU2());
            g.UC(source.UC());
            g.LISTUFF(price);
            g.SCONTO(discount);
            g.COD_IVA(vat);
            if (st_.CLATO == "A") {
              g.COSTO_C(discount.empty() ? cost : pricing::TOTSCN(price, 1, discount));
            } else {
              g.COSTO_S(cost);
              g.COSTO_V(pricing::TOTSCN(price, 1, discount));
            }
            g.ALI_IVA(tables::IVACOD2ALI(vat));
            g.TIPO(source.TIPO());
          },
          true);
      if (recno != 0) {
        if (RowEntry* e = st_.Row(recno)) e->unitCost = st_.CLATO == "V" ? cost : e->unitCost;
        uint32_t copied = 0;
        if (CopyExtension(ext, sourceKey, st_.ARIGHE.back().nextrig, &copied) == ExtResult::kDone)
          st_.ARIGHE.back().ext = copied;
      }
    }
  } else {
    MOVIDOC movement;
    movement.SetOrder("PROTOCOLLO");
    if (!movement.Seek(db::Value(chosen))) {
      lines_->ResetNotification();
      return;
    }
    // The movement is closed into the invoice: its header is held first, so
    // that nothing is imported from a movement another workstation changes.
    if (!data::LOCKR(movement, 5)) {
      lines_->ResetNotification();
      shell::WARNING(data::InUseMessage("Il movimento è aperto da un altro utente,\rnon è possibile importarlo !",
                                        movement));
      return;
    }
    const char letter = CausaleKind(movement.CAUSALE());
    const int sign = (st_.CLATO == "V" && letter == 'C') || (st_.CLATO == "A" && letter == 'S') ? -1 : 1;
    source.SetOrder("APROT");
    source.OrderScope(db::DbServer::kTop, db::Value(chosen));
    source.OrderScope(db::DbServer::kBottom, db::Value(chosen));
    struct Copy {
      std::vector<db::Value> fields;
      std::string vat;
      double total = 0;
    };
    std::vector<Copy> copies;
    for (source.GoTop(); !source.Eof(); source.Skip()) {
      const std::string vat = source.COD_IVA();
      const double net =
          source.LISTUFF() * source.QTA() * (100 - pricing::SCONTO2N(rt::AllTrim(source.SCONTO()))) / 100;
      if (choice->checkBox) {
        auto same = std::find_if(copies.begin(), copies.end(), [&](const Copy& c) { return c.vat == vat; });
        if (same != copies.end()) {
          same->total += net;
          continue;
        }
      }
      Copy c;
      for (int f = 1; f <= source.FieldCount(); ++f) c.fields.push_back(source.FieldGet(f));
      c.vat = vat;
      c.total = net;
      copies.push_back(c);
    }
    const std::string dcausal = rt::RTrim(movement.DCAUSAL());
    for (const Copy& c : copies) {
      AppendImportedRow(
          [&](GIORMAG& g) {
            for (size_t f = 0; f < c.fields.size(); ++f) g.FieldPut(static_cast<int>(f) + 1, c.fields[f]);
            g.RIFORD(chosen);
            g.APROT("");
            g.FPROT(st_.CNUMPROT);
            g.COSTO_C(0);
            if (choice->checkBox) {
              g.CODICE("");
              g.DESCRIZ(dcausal);
              g.SCONTO("");
              g.QTA(sign);
              g.LISTUFF(c.total);
            } else {
              g.QTA(g.QTA() * sign);
            }
          },
          false);
    }
    if (st_.CIDENTIPROT.empty() || rt::AllTrim(st_.CIDENTIPROT).empty()) st_.CIDENTIPROT = chosen;
    movement.STATO(kStateDone);
    movement.IDENTIPROT(st_.CIDENTIPROT);
    movement.Commit();
    data::UNLOCKR(movement);
    // The movement is closed now: leaving without saving would not reopen it.
    Disable("ABBANDONA");
  }
  lines_->ResetNotification();
  if (ui_.refreshGrid) ui_.refreshGrid();
  RICALCOLA();
}

}  // namespace documents::form
