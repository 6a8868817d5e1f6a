// Rows of the open document: edits made in the grid (quantity, price and
// discount, description, temporary code, derived unit), the removal of a
// row, non-stock rows, and the pickers that add rows.
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/strhelp.h"
#include "data/lockr.h"
#include "documents/form/conversion_note.h"
#include "documents/form/form_rows_bridge.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/job_charge.h"
#include "items/core/itcode.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "plant/tcode.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "registry/anagrafi.h"
#include "tables/core/lookups.h"

namespace documents::form {

namespace {

constexpr char kFulfilledOrder[] = "L' ordine è stato evaso, la modifica sarà possibile\rsolo dal documento correlato !";

double NetPrice(double price, std::string_view discount) { return price * (100 - pricing::SCONTO2N(discount)) / 100; }

}  // namespace

std::string MoviformLogic::SiteName() const { return st_.CLATO == "I" ? rt::RTrim(st_.ctl.CCBNOME) : std::string(); }

bool MoviformLogic::Stock(std::vector<ChangeEntry>& changes) {
  std::vector<RowEntry> rows = st_.ARIGHE;
  std::vector<uint32_t> fixed;
  for (RowEntry& r : rows) {
    if (r.unitCost != 0) continue;
    if (const auto v = valuing_.find(r.recno); v != valuing_.end()) r.unitCost = v->second;
  }
  // A load is valued at its price, as a purchase is: its rows' value
  // follows their price.
  if (st_.CLATO != "A" && st_.CTIPODOC != "C") {
    for (const ChangeEntry& c : changes) {
      if (c.op != kOpChange || c.price != 0) continue;
      for (RowEntry& r : rows) {
        if (r.recno != c.row || r.unitCost != 0) continue;
        r.unitCost = NetPrice(r.priceNow, r.discNow);
        valuing_[r.recno] = r.unitCost;
        fixed.push_back(r.recno);
      }
    }
  }
  const bool ok =
      MODQP(changes, rows, st_.CLATO, st_.CTIPODOC, st_.CDESTSTOCK, SiteName(), st_.NCASCA, &st_.saidBelowMinimum);
  if (!ok) {
    for (uint32_t r : fixed) valuing_.erase(r);
    return false;
  }
  // The routine fills the unit cost of fulfilled sales rows.
  for (size_t i = 0; i < rows.size() && i < st_.ARIGHE.size(); ++i) {
    if (valuing_.count(rows[i].recno) == 0) st_.ARIGHE[i].unitCost = rows[i].unitCost;
  }
  return true;
}

void MoviformLogic::RowTyped(uint32_t recno) {
  // A row typed while its item had no cost (none yet, or a stock value
  // driven below zero for a moment by other workstations' moves) took its
  // stock value out at its net price as it stood then: its later changes,
  // its removal and an abandon value it alike, whatever its price or its
  // item's cost become.
  const RowEntry* r = st_.Row(recno);
  if (r == nullptr || r->unitCost != 0 || st_.CLATO == "A" || st_.CTIPODOC == "C" || st_.CTIPODOC == "O") return;
  valuing_[recno] = NetPrice(r->priceNow, r->discNow);
}

bool MoviformLogic::RowLineLocked(uint32_t recno) {
  if (!lines_->GoTo(recno)) return false;
  if (lines_->IsLocked(recno) || data::LOCKRR(*lines_, 2, recno)) return true;
  shell::WARNING(data::InUseMessage("La riga è utilizzata da un altro operatore,\rnon è possibile modificarla !", *lines_,
                                    recno));
  return false;
}

bool MoviformLogic::DocumentWritable() {
  if (HeaderRecNo() == 0) return true;  // not stored yet: its first save stores it
  if (!st_.LBLOCCATO && !st_.LMODIFICABILE()) {
    shell::WARNING("Il documento non è modificabile,\rnon è possibile salvare.");
    return false;
  }
  if (!st_.LBLOCCATO && (header_->IsLocked(HeaderRecNo()) || data::LOCKRR(*header_, 1, HeaderRecNo()))) return true;
  shell::WARNING(
      data::InUseMessage("Il movimento è aperto da un altro utente,\rnon è possibile salvare.", *header_, HeaderRecNo()));
  return false;
}

std::optional<plant::JobCharge> MoviformLogic::JobChargeOf(const RowEntry& r, double qty, double value,
                                                           std::string_view comprot) const {
  // A line charges the job order it carries: a row of the document that
  // never took it (a free row of an order turned into this document) has
  // charged nothing and takes nothing back.
  const std::string job = comprot.empty() ? rt::AllTrim(lines_->COMPROT()) : std::string(comprot);
  if (!r.noV.empty() || !ChargesJobOrder(job, lines_->M())) return std::nullopt;
  plant::JobCharge c{st_.CLATO, st_.CTIPODOC, job, rt::AllTrim(lines_->TIPO()), lines_->CODICE(),
                     lines_->DESCRIZ(), "", qty, value};
  // A line about to take its first job order has produced nothing for it.
  c.made = comprot.empty() || !lines_->KeepsMade() ? lines_->QTAPROD() : std::optional<double>(0);
  c.lineQty = r.qtyNow;
  return c;
}

void MoviformLogic::KeepMade(plant::JobBooking& job, const plant::JobCharge& c, uint32_t recno) {
  const std::optional<double> made = job.MadeAfter(c);
  if (!made || !lines_->GoTo(recno) || lines_->QTAPROD() == made) return;
  lines_->QTAPROD(*made);
  lines_->Commit();
}

bool MoviformLogic::EditQuantity(uint32_t recno, double quantity) {
  if (!DocumentWritable()) return false;
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a conversion cut short
  if (!RowLineLocked(recno)) return false;
  lines_->QTA(quantity);
  lines_->Commit();
  M_QTA(recno, quantity);
  RICALCOLA();
  return true;
}

bool MoviformLogic::EditPrice(uint32_t recno, double price, std::string_view discount) {
  if (!DocumentWritable()) return false;
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a conversion cut short
  if (!RowLineLocked(recno)) return false;
  const std::string clean = pricing::CLEANSCONTO(discount);
  lines_->LISTUFF(price);
  lines_->SCONTO(clean);
  lines_->Commit();
  M_PREZZO(recno, price, clean);
  RICALCOLA();
  return true;
}

bool MoviformLogic::EditDescription(uint32_t recno, std::string_view description) {
  // A row without text would reach the prints and the e-invoice as an
  // amount nobody can name.
  if (rt::AllTrim(description).empty()) {
    shell::ERROR("La descrizione della riga non può essere vuota !");
    return false;
  }
  if (!DocumentWritable() || !RowLineLocked(recno)) return false;
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a conversion cut short
  lines_->DESCRIZ(description);
  lines_->Commit();
  M_DESC(recno);
  return true;
}

void MoviformLogic::M_QTA(uint32_t recno, double quantity) {
  RowEntry* r = st_.Row(recno);
  if (r == nullptr) return;
  // A row taken from the sources moves its stock and charges its job order
  // when the conversion is saved, with the quantity it then holds; a row
  // typed into the new document moved them when it was typed, and so moves
  // them at each change.
  if ((st_.LDAORDINE() || st_.LDADIVERSI()) && r->state != 2) return;
  if (!RowLineLocked(recno)) return;
  if (rt::Round(quantity, 3) == rt::Round(r->qtyNow, 3)) return;
  const std::string mark = rt::AllTrim(lines_->M());
  bool applied = false;
  // The job order's record is held before the stock moves.
  const double change = quantity - r->qtyNow;
  const std::optional<plant::JobCharge> charge = JobChargeOf(*r, change, change * JobNet(r->priceNow, r->discNow));
  plant::JobBooking job(&st_.toldGoneJobs);
  if (st_.CTIPODOC == "O" && st_.CSTATO == "V") {
    shell::ERROR(kFulfilledOrder);
  } else if (quantity != 0 && (!charge || ReserveJobCharge(job, *charge))) {
    const bool reservesNothing = st_.CTIPODOC == "O" && (st_.CSTATO == "G" || st_.CSTATO == "Z");
    const bool noEffect = st_.CTIPODOC == "_" && st_.CLATO != "I";
    if (reservesNothing || noEffect) {
      applied = true;
    } else {
      std::vector<ChangeEntry> changes{{.row = recno, .qty = quantity, .mark = mark}};
      applied = Stock(changes);
      r = st_.Row(recno);
    }
  }
  if (applied) {
    if (charge) {
      KeepMade(job, *charge, recno);
      BookJobCharge(job, *charge);
    }
    if (r->tipo == "C") {
      // The kit's components follow its quantity; a kit that stood at 0
      // gives no ratio and its components keep theirs.
      const double old = r->qtyNow;
      lines_->SuspendNotification();
      for (RowEntry& c : st_.ARIGHE) {
        if (c.noV.empty() || c.nextrig != r->nextrig || c.recno == recno || old == 0) continue;
        if (!RowLineLocked(c.recno)) continue;
        const double q = lines_->QTA() / old * quantity;
        lines_->QTA(q);
        lines_->Commit();
        c.qtyNow = q;
        if (c.state == 0) c.state = 4;
      }
      lines_->GoTo(recno);
      lines_->ResetNotification();
    }
    r->qtyNow = quantity;
    if (r->state == 0) r->state = 4;
  } else if (RowLineLocked(recno)) {
    lines_->QTA(r->qtyNow);
    lines_->Commit();
  }
}

void MoviformLogic::M_PREZZO(uint32_t recno, double price, std::string_view discount) {
  RowEntry* r = st_.Row(recno);
  if (r == nullptr || !RowLineLocked(recno)) return;
  const std::string disc(discount);
  if (rt::Round(price, 5) == rt::Round(r->priceNow, 5) &&
      rt::Round(pricing::SCONTO2N(disc), 5) == rt::Round(pricing::SCONTO2N(r->discNow), 5))
    return;
  bool applied = true;
  const std::optional<plant::JobCharge> charge =
      JobChargeOf(*r, 0, r->qtyNow * (JobNet(price, disc) - JobNet(r->priceNow, r->discNow)));
  plant::JobBooking job(&st_.toldGoneJobs);
  if (st_.CTIPODOC == "O" && st_.CSTATO == "V") {
    shell::ERROR(kFulfilledOrder);
    applied = false;
  } else if (charge && !ReserveJobCharge(job, *charge)) {
    applied = false;
  } else {
    const std::string tipo = rt::AllTrim(lines_->TIPO());
    const std::string mark = rt::AllTrim(lines_->M());
    const double net = pricing::TOTSCN(price, 1, disc);
    // A credit note being made from an invoice reprices what it will take
    // back: the invoice's row keeps its stock value and its costs.
    if (!st_.returnSource.empty()) {
    } else if ((st_.CLATO == "A" || st_.CTIPODOC == "C") && (tipo == "I" || tipo == "B") &&
               (mark == "X" || mark == "C")) {
      // A price of 0 would read as a quantity change to the stock routine:
      // the stock value keeps the old price then, the row takes the new one.
      if (price != 0) {
        std::vector<ChangeEntry> changes{{.row = recno, .price = price, .discount = disc, .mark = mark}};
        applied = Stock(changes);
        r = st_.Row(recno);
      }
      if (applied && st_.NCASCA < 2 && RowLineLocked(recno)) lines_->COSTO_C(net);
    } else if (RowLineLocked(recno)) {
      if (st_.CLATO == "V" && (st_.NCASCA == 2 || st_.CTIPODOC == "O")) lines_->COSTO_V(net);
      if (st_.CLATO != "V" && st_.CTIPODOC == "S") lines_->COSTO_S(net);
    }
    lines_->Commit();
  }
  if (!applied) {
    if (RowLineLocked(recno)) {
      lines_->LISTUFF(r->priceNow);
      lines_->SCONTO(r->discNow);
      lines_->Commit();
    }
    return;
  }
  if (charge) BookJobCharge(job, *charge);
  r->priceNow = price;
  r->discNow = disc;
  if (r->state == 0) r->state = 4;
  if (!st_.ARIGHE.empty() && &st_.ARIGHE.back() == r) st_.FULTPREZZO = price;
  if (st_.CLATO == "V" && r->unitCost > NetPrice(r->priceNow, r->discNow)) SOTTOCOSTO(r->code, r->descr);
}

void MoviformLogic::M_DESC(uint32_t recno) {
  RowEntry* r = st_.Row(recno);
  if (r == nullptr || !lines_->GoTo(recno)) return;
  const std::string now = rt::RTrim(lines_->DESCRIZ());
  if (rt::SubStr(r->descr, 1, 10) == "_articolo ") {
    items::ITEMS it;
    it.SetOrder("Codice");
    if (it.Seek(db::Value(r->code)) && data::LOCKR(it, 1)) {
      it.DESCRIZ(rt::Upper(now));
      it.Commit();
      data::UNLOCKR(it);
      r->descr = now;
    }
    return;
  }
  if (r->state == 0) r->state = 4;
}

void MoviformLogic::M_COD(uint32_t recno) {
  RowEntry* r = st_.Row(recno);
  if (r == nullptr || !RowLineLocked(recno)) return;
  const int nb = shell::Glob().settings.nbCod;
  const bool temporary = static_cast<int>(r->code.size()) > nb && r->code[nb] == '_';
  if (!temporary) {
    if (r->state == 0) r->state = 4;
    return;
  }
  const std::string code = items::ITCODE(lines_->CODICE());
  items::ITEMS it;
  it.SetOrder("Codice");
  if (it.Seek(db::Value(code))) {
    shell::WARNING("Il codice inserito è già presente in magazzino");
    // The line goes back to the temporary code, so that it keeps pointing
    // at its own item.
    lines_->CODICE(r->code);
    lines_->Commit();
    return;
  }
  if (it.Seek(db::Value(r->code)) && data::LOCKR(it, 1)) {
    it.CODICE(code);
    it.Commit();
    data::UNLOCKR(it);
    r->code = code;
    lines_->CODICE(code);
    lines_->Commit();
  } else {
    lines_->CODICE(r->code);
    lines_->Commit();
  }
}

void MoviformLogic::UMS(uint32_t recno) {
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a conversion cut short
  RowEntry* r = st_.Row(recno);
  if (r == nullptr || !RowLineLocked(recno)) return;
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  const bool found = it.Seek(db::Value(lines_->CODICE()));
  const double c = found ? it.UCONV() : 0;
  if (!found || rt::AllTrim(it.UNITA2()).empty() || c == 0) {
    shell::WARNING("Non esiste unità di misura derivata per l' articolo selezionato !");
    return;
  }
  const bool derived = lines_->LU2();
  const double f = derived ? 1 / c : c;
  if (r->state != 1 && r->state != 2) {
    unitsOpen_.try_emplace(recno, UnitAtOpening{lines_->UNITA(), derived, lines_->UC(), r->qtyOpen, r->priceOpen,
                                                r->madeOpen});
  }
  const std::string unit = derived ? it.UNITA() : it.UNITA2();
  r->qtyOpen *= f;
  r->qtyNow *= f;
  if (r->madeOpen) r->madeOpen = *r->madeOpen * f;
  r->priceOpen /= f;
  r->priceNow /= f;
  // The cost that values the row's stock movements is one of its unit too.
  r->unitCost /= f;
  if (const auto v = valuing_.find(recno); v != valuing_.end()) v->second /= f;
  r->lu2 = !derived;
  r->uc = c;
  lines_->QTA(r->qtyNow);
  if (const std::optional<double> made = lines_->QTAPROD()) lines_->QTAPROD(*made * f);
  lines_->LISTUFF(r->priceNow);
  if (lines_->COSTO_C() != 0) lines_->COSTO_C(lines_->COSTO_C() / f);
  if (lines_->COSTO_V() != 0) lines_->COSTO_V(lines_->COSTO_V() / f);
  if (lines_->COSTO_S() != 0) lines_->COSTO_S(lines_->COSTO_S() / f);
  lines_->UNITA(unit);
  lines_->LU2(!derived);
  lines_->UC(c);
  lines_->Commit();
}

void MoviformLogic::RIMUOVI(uint32_t recno) {
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a conversion cut short
  if (recno == 0 || !DocumentWritable() || !st_.LMODIFICABILE()) return;
  RowEntry* r = st_.Row(recno);
  if (r == nullptr || !lines_->GoTo(recno)) return;
  if ((st_.LDAORDINE() || st_.LDADIVERSI()) && r->state != 2) return DropTakenRow(recno);
  const int level = st_.look.buttonLevel;
  ENDISBOTTOM(3);
  std::string question = "La voce di dettaglio sarà cancellata !\r\rConfermi?";
  const std::string& kind = st_.CTIPODOC;
  if (!rt::AllTrim(lines_->OPROT()).empty() && (kind == "D" || kind == "F")) {
    question = "La voce sarà cancellata anche dall'ordine originale !\r\rConfermi?";
  } else if (!rt::AllTrim(lines_->DPROT()).empty() && kind == "F") {
    question = "La Fattura risulta collegata ad un DDT,\rla voce sarà cancellata anche dal documento corelato "
               "!\r\rConfermi?";
  } else if (!rt::AllTrim(lines_->FPROT()).empty() && kind == "D") {
    question = "Il DDT risulta collegato ad una Fattura,\rla voce sarà cancellata anche dal documento corelato "
               "!\r\rConfermi?";
  }
  if (!shell::CONFERMA(question)) {
    ENDISBOTTOM(level);
    return;
  }
  // Every record the removal changes is locked first: the row (and the
  // components of a kit) and its extension; a refusal changes nothing.
  std::vector<uint32_t> targets{recno};
  if (r->tipo == "C") {
    for (const RowEntry& c : st_.ARIGHE) {
      if (c.recno != recno && c.nextrig == r->nextrig && !c.noV.empty() && c.state != 1 && c.state != 3)
        targets.push_back(c.recno);
    }
  }
  bool locked = true;
  for (uint32_t t : targets) locked = locked && RowLineLocked(t);
  EXTRIG ext;
  uint32_t extRecno = 0;
  if (locked && SeekExtension(ext, r->nextrig)) {
    if (data::LOCKR(ext, 2)) {
      extRecno = ext.RecNo();
    } else {
      shell::WARNING(data::InUseMessage(
          "La descrizione estesa della voce è utilizzata da un altro operatore,\rnon è possibile cancellare la voce !",
          ext));
      locked = false;
    }
  }
  // Its lot codes go with it.
  std::optional<plant::TCODE> lots;
  std::vector<uint32_t> lotRows;
  if (locked && plant::LotCodesKept()) {
    lots.emplace();
    locked = lots->IsOpen() && plant::LockLineCodes(*lots, r->nextrig, 2, lotRows);
    if (!locked) {
      shell::WARNING(data::InUseMessage(
          "I codici di lotto della voce sono utilizzati da un altro operatore,\rnon è possibile cancellare la voce !",
          *lots));
    }
  }
  lines_->GoTo(recno);
  const double lineQty = lines_->QTA();
  const std::optional<plant::JobCharge> charge =
      JobChargeOf(*r, -lineQty, -lineQty * JobNet(lines_->LISTUFF(), lines_->SCONTO()));
  plant::JobBooking job(&st_.toldGoneJobs);
  if (locked && charge) locked = ReserveJobCharge(job, *charge);
  lines_->GoTo(recno);
  bool removed = false;
  if (locked) {
    const double qty = lines_->QTA();
    std::vector<ChangeEntry> changes{{.row = recno, .qty = -qty, .op = kOpRemove, .mark = rt::AllTrim(lines_->M())}};
    if (Stock(changes)) {
      if (charge) {
        // Kept at 0 on the removed line: an abandon that puts the line back
        // books it again from there.
        KeepMade(job, *charge, recno);
        BookJobCharge(job, *charge);
      }
      if (extRecno != 0) {
        ext.GoTo(extRecno);
        ext.Delete();
        ext.Commit();
      }
      for (uint32_t lot : lotRows) {
        lots->GoTo(lot);
        lots->Delete();
        lots->Commit();
      }
      if (!lotRows.empty() && r->state != 2) removedLots_[recno] = lotRows;
      for (uint32_t t : targets) {
        RowEntry* e = st_.Row(t);
        e->state = e->state == 2 ? 1 : 3;
        e->ext = extRecno;
        // Its stock is back where it was before the row: abandoning counts
        // from there.
        e->qtyNow = 0;
        lines_->GoTo(t);
        lines_->Delete();
        lines_->Commit();
      }
      removed = true;
    }
  }
  data::UNLOCKR(ext);
  if (lots) data::UNLOCKR(*lots);
  st_.CULTCOD.clear();
  lines_->GoBottom();
  if (ui_.refreshGrid) ui_.refreshGrid();
  RICALCOLA();
  ENDISBOTTOM(removed ? 0 : level);
  if (!removed) ENDISBOTTOM(0);
}

// A row taken from a source is the source's line itself until the
// conversion is saved, and it has moved no stock yet: the fulfilment moves
// what the new document keeps. Removing it gives the line back to its
// source as it was opened, takes it out of the new document (its mark, its
// place in the grid and in the totals) and leaves it with quantity 0 taken,
// so that the fulfilment treats it as not taken: a credit note leaves it
// whole in its invoice, an order keeps it open in its residual order.
void MoviformLogic::DropTakenRow(uint32_t recno) {
  const int level = st_.look.buttonLevel;
  ENDISBOTTOM(3);
  std::string question = "La voce sarà tolta dal documento e resterà nel documento d'origine !\r\rConfermi?";
  if (!st_.returnSource.empty()) {
    question = "La voce sarà tolta dalla Nota di Credito e resterà nella fattura d'origine !\r\rConfermi?";
  } else if (st_.LDAORDINE()) {
    question = "La voce sarà tolta dal documento e resterà da evadere nell'ordine !\r\rConfermi?";
  }
  if (!shell::CONFERMA(question)) {
    ENDISBOTTOM(level);
    return;
  }
  const RowEntry& r = *st_.Row(recno);
  std::vector<uint32_t> targets{recno};
  if (r.tipo == "C") {
    for (const RowEntry& c : st_.ARIGHE) {
      if (c.recno != recno && c.nextrig == r.nextrig && !c.noV.empty() && c.state != 1 && c.state != 3)
        targets.push_back(c.recno);
    }
  }
  bool locked = true;
  for (uint32_t t : targets) locked = locked && RowLineLocked(t);
  if (locked) {
    const std::string stamp = st_.CTIPODOC + "PROT";
    for (uint32_t t : targets) {
      RowEntry& e = *st_.Row(t);
      lines_->GoTo(t);
      lines_->DESCRIZ(e.descr);
      lines_->QTA(t == recno ? 0 : e.qtyOpen);
      lines_->LISTUFF(e.priceOpen);
      lines_->SCONTO(e.discOpen);
      if (rt::AllTrim(lines_->Text(stamp)) == rt::AllTrim(st_.CNUMPROT)) lines_->PutText(stamp, "");
      lines_->Commit();
      e.priceNow = e.priceOpen;
      e.discNow = e.discOpen;
      droppedRows_.insert(t);
    }
    lines_->SetFilter([this](const db::DbServer& g) { return droppedRows_.count(g.RecNo()) == 0; },
                      "rows kept by the conversion");
  }
  st_.CULTCOD.clear();
  lines_->GoBottom();
  if (ui_.refreshGrid) ui_.refreshGrid();
  RICALCOLA();
  ENDISBOTTOM(0);
}

bool MoviformLogic::SALVAFUORI(const OutOfStockRow& row) {
  if (!st_.Stored() && !SALVA().empty()) return false;
  if (!DocumentWritable()) return false;
  const ConversionWrites noted(ChangesNote());  // undone by an abandon or a conversion cut short
  const std::string protocol = st_.CNUMPROT;
  const std::string chain = st_.CCLASSE != "B" ? "APROT" : st_.CTIPODOC + "PROT";
  std::string descr = row.description;
  std::string extended;
  if (const size_t cr = descr.find('\r'); cr != std::string::npos) {
    extended = descr.substr(cr + 1);
    if (!extended.empty() && extended[0] == '\n') extended.erase(0, 1);
    descr.resize(cr);
  }
  std::string code = row.vatCode;
  double rate = row.vatRate;
  const std::string own = rt::AllTrim(st_.ACONDIZ.cod_iva);
  if (!own.empty() && tables::IVACOD2ALI(own) < rate) {
    code = own;
    rate = tables::IVACOD2ALI(own);
  }
  const std::string counter = shell::CODICE1(st_.CULTRIGA, 5);
  std::string tipo = row.kind;
  std::string o;
  if (row.kind == "P") {
    const LineKind k = LineKindOf("P", row.description);
    tipo = k.tipo;
    o = k.o;
  }
  // A row of a job order ("C") is charged to it as any of its rows: the job
  // order's record is held before the row is written.
  plant::JobBooking job(&st_.toldGoneJobs);
  std::optional<plant::JobCharge> charge;
  if (!rt::AllTrim(row.comprot).empty()) {
    charge = plant::JobCharge{st_.CLATO, st_.CTIPODOC, row.comprot, tipo, row.code, descr, "", row.quantity,
                              row.quantity * JobNet(row.price, row.discount)};
    if (lines_->KeepsMade()) charge->made = 0;  // a new line has produced nothing yet
    if (!ReserveJobCharge(job, *charge)) return false;
  }
  const std::optional<double> made = charge ? job.MadeAfter(*charge) : std::nullopt;
  lines_->SuspendNotification();
  if (!lines_->Append()) {
    lines_->ResetNotification();
    shell::ERROR("Impossibile aggiungere la riga: " + lines_->Status().ToString());
    return false;
  }
  st_.CULTRIGA = counter;
  lines_->PutText(chain, protocol);
  lines_->CODICE(row.code);
  lines_->DESCRIZ(descr);
  lines_->UNITA(row.unit);
  lines_->QTA(row.quantity);
  lines_->LISTUFF(row.price);
  lines_->SCONTO(row.discount);
  lines_->COMPROT(row.comprot);
  if (!row.comprot.empty()) lines_->M("C");
  lines_->NEXTRIG(protocol + counter);
  lines_->COD_IVA(code);
  lines_->ALI_IVA(rate);
  if (row.kind == "P") lines_->O(o);
  lines_->TIPO(tipo);
  if (made) lines_->QTAPROD(*made);
  lines_->Commit();
  if (charge) BookJobCharge(job, *charge);
  RowEntry e;
  e.state = 2;
  e.recno = lines_->RecNo();
  e.descr = descr;
  e.qtyNow = row.quantity;
  e.priceNow = row.price;
  e.discNow = row.discount;
  e.aliIva = rate;
  e.tipo = tipo;
  e.nextrig = protocol + counter;
  if (!extended.empty()) {
    EXTRIG ext;
    if (ext.Append()) {
      ext.NRIGA(e.nextrig);
      ext.DEXT(extended);
      ext.Commit();
      e.ext = ext.RecNo();
      data::UNLOCKR(ext);
    }
  }
  st_.ARIGHE.push_back(e);
  lines_->ResetNotification();
  if (ui_.refreshGrid) ui_.refreshGrid();
  RICALCOLA();
  return true;
}

void MoviformLogic::FUORIMAG() {
  if (!st_.LMODIFICABILE()) return;
  ENDISBOTTOM(3);
  if (ui_.askOutOfStockRow) {
    if (const auto row = ui_.askOutOfStockRow(st_.CLATO, st_.CTIPODOC, st_.ACONDIZ.cod_iva)) {
      SALVAFUORI(*row);
      Events();
    }
  }
  ENDISBOTTOM(0);
}

void MoviformLogic::AGGIUNGI() {
  if (!st_.LMODIFICABILE()) return;
  ENDISBOTTOM(3);
  if (ui_.pickItems) ui_.pickItems();
  ENDISBOTTOM(0);
}

bool MoviformLogic::NUOVO_ITEM(std::string_view code, double quantity) {
  return ui_.newItem ? ui_.newItem(std::string(code), quantity) : false;
}

void MoviformLogic::SOTTOCOSTO(std::string_view code, std::string_view description) {
  shell::WARNING("Il prezzo dell' articolo [" + rt::AllTrim(code) + "] " + rt::RTrim(description) +
                 " è SOTTOCOSTO !!!");
}

void MoviformLogic::EVAPROT() {
  lines_->SuspendNotification();
  const std::string field = st_.CTIPODOC + "PROT";
  for (const RowEntry& r : st_.ARIGHE) {
    if (r.state == 1 || r.state == 3) continue;
    if (!RowLineLocked(r.recno)) continue;
    lines_->PutText(field, st_.CNUMPROT);
    lines_->Commit();
  }
  lines_->SetOrder(field);
  lines_->OrderScope(db::DbServer::kTop, db::Value(st_.CNUMPROT));
  lines_->OrderScope(db::DbServer::kBottom, db::Value(st_.CNUMPROT));
  lines_->ResetNotification();
  lines_->GoTop();
}

std::string MoviformLogic::OK_ORDINE(std::string_view mark) {
  lines_->SuspendNotification();
  const uint32_t current = lines_->RecNo();
  const std::string oldMark = rt::AllTrim(lines_->M());
  const std::string newMark(mark);
  std::string result = "l";
  std::vector<ChangeEntry> changes;
  bool zeroPrice = false;
  const bool toggles = (oldMark.empty() && newMark == "O") || (oldMark == "O" && newMark.empty());
  if (toggles) {
    for (const RowEntry& r : st_.ARIGHE) {
      if (r.state == 1 || r.state == 3) continue;
      if (!(r.tipo != "C" && !r.noV.empty())) {
        ChangeEntry c;
        c.row = r.recno;
        c.qty = r.qtyNow;
        c.op = kOpOrderState;
        c.mark = oldMark == "O" && newMark.empty() ? "Z" : newMark;
        changes.push_back(c);
      }
      if (!RowLineLocked(r.recno)) {
        result = "n";
        break;
      }
      lines_->M(newMark);
      if (st_.CLATO == "A" && newMark == "O") lines_->COSTO_C(NetPrice(r.priceNow, r.discNow));
      lines_->Commit();
      if (r.priceNow == 0 && r.noV.empty()) zeroPrice = true;
    }
  }
  if (result == "l" && zeroPrice && !shell::CONFERMA("Alcuni articoli hanno prezzo 0,\rvuoi continuare comunque ?"))
    result = "n";
  if (result == "l" && toggles &&
      !Stock(changes))
    result = "n";
  if (result == "n") {
    for (const RowEntry& r : st_.ARIGHE) {
      if (r.state == 1 || r.state == 3 || !RowLineLocked(r.recno)) continue;
      lines_->M(oldMark);
      if (st_.CLATO == "A") lines_->COSTO_C(0);
      lines_->Commit();
    }
  }
  lines_->GoTo(current);
  lines_->ResetNotification();
  return result;
}

bool MoviformLogic::CLIFOROK(std::string_view name, std::string_view side) {
  registry::ANAGRAFI a;
  a.SetOrder("Nome");
  if (!a.Seek(db::Value(std::string(name)))) return true;
  const bool needs = (side == "V" && rt::AllTrim(a.T1()).empty()) || (side == "A" && rt::AllTrim(a.T2()).empty());
  if (!needs) return true;
  if (!data::LOCKR(a, 5)) {
    shell::WARNING("Il Soggetto è utilizzato da un altro operatore,\rnon è possibile modificarne la categoria !");
    return false;
  }
  if (side == "V") a.T1("X");
  if (side == "A") a.T2("X");
  a.T3("");
  a.Commit();
  data::UNLOCKR(a);
  return true;
}

bool MoviformLogic::SALVARIGA(items::ITEMS& item, const items::RowRequest& row) {
  return SaveRow(*this, RowItem::Item(item), row).ok;
}

bool MoviformLogic::SALVARIGA(std::string_view code, double quantity, double price) {
  items::RowRequest row;
  row.quantity = quantity;
  row.unitPrice = price;
  return SaveRow(*this, RowItem::Code(code), row).ok;
}

}  // namespace documents::form
