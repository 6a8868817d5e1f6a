#include "documents/rows/evadoc.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/lines/giormag.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/rate_groups.h"
#include "documents/rows/row_letters.h"
#include "documents/store/movidoc.h"
#include "items/core/itcode.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "records/extrig.h"
#include "records/nprot.h"

namespace documents {
namespace {

using rows::kQtyDecimals;
using rows::Letter;
using rows::Net;

constexpr unsigned kRowLockSeconds = 2;
constexpr unsigned kHeaderLockSeconds = 3;

// The values of a record's fields but the first (an extension's NRIGA).
using Values = std::vector<std::pair<std::string, db::Value>>;

// What the row pass does with one snapshot entry, worked out before any write.
struct Work {
  size_t entry = 0;
  uint32_t recno = 0;
  bool component = false;
  double taken = 0;  // 0 deletes the row
  double own = 0;    // its quantity in the new document
  double open = 0;
  std::string unita, codIva, tipo, noV, nextrig, m, comprot, riford, chainProt;
  bool lu2 = false;
  double uc = 0;
  Values ext;
  SourceDoc* source = nullptr;  // where its open quantity goes, when any
  uint32_t mappedSource = 0;    // opened with sources: the source row that keeps the taken quantity
  std::string descr;  // the row's description as the form left it
  // An invoice's row a credit note takes back: what the form shows for it.
  bool returned = false;
  double price = 0;
  std::string disc;
};

class Evadoc {
 public:
  Evadoc(FulfilForm& form, char chain)
      : form_(form),
        chain_(chain),
        class_(Letter(form.ccaus, 0)),
        side_(Letter(form.ccaus, 1)),
        kind_(Letter(form.ccaus, 2)),
        chainField_(std::string(1, chain) + "PROT"),
        protocol_(rt::PadL(rt::AllTrim(form.cnumprot), 12)),
        returnFrom_(rt::AllTrim(form.returnFrom)),
        rows_(form.lines != nullptr ? *form.lines : own_.emplace()),
        heads_(form.headers != nullptr ? *form.headers : ownHeads_.emplace()),
        headsAt_(heads_.IsOpen() ? heads_.RecNo() : 0) {}

  std::string Run() {
    if (form_.arighe == nullptr || form_.adocorig == nullptr || !rows_.IsOpen() || !out_.IsOpen() ||
        !heads_.IsOpen() || !newHeads_.IsOpen() || !ext_.IsOpen()) {
      return "n";  // the open checks told the user
    }
    ext_.SetOrder("NRIGA");
    const bool ok = Plan() && LockAndNumber() && Stock();
    if (!ok) {
      GiveBack();
      Release();
      return "n";
    }
    Write();
    Release();
    if (chain_ == 'O' && !form_.lmultiorig && !rt::AllTrim(form_.cnumprot).empty() &&
        !rt::AllTrim(form_.expenseCode).empty() && form_.addExpense) {
      form_.addExpense(form_.expenseCode);
    }
    return "l";
  }

 private:
  std::vector<RowEntry>& Rows() { return *form_.arighe; }

  // The locks taken here; a caller's rows table keeps the locks it holds.
  void Release() {
    if (own_) data::UNLOCKR(rows_);
    if (ownHeads_) {
      data::UNLOCKR(heads_);
    } else if (headsAt_ != 0) {
      heads_.GoTo(headsAt_);
    }
  }

  static bool Removed(const RowEntry& e) { return e.state == 1 || e.state == 3; }

  SourceDoc* SourceOf(std::string_view protocol) {
    const std::string p = rt::AllTrim(protocol);
    if (p.empty()) return nullptr;
    for (SourceDoc& d : *form_.adocorig) {
      if (rt::AllTrim(d.protocol) == p) return &d;
    }
    return nullptr;
  }

  uint32_t MappedSource(uint32_t recno) const {
    if (form_.arigorig == nullptr) return 0;
    for (const SourceRow& r : *form_.arigorig) {
      if (r.newRecno == recno) return r.sourceRecno;
    }
    return 0;
  }

  // Reads every row and its extension, works out quantities and unit costs.
  bool Plan() {
    const int nb = items::ItemCodeLength();
    items::ITEMS itemsTable({}, true, true);
    itemsTable.SetOrder("CODICE");
    double complexTaken = 0;
    double complexSource = 0;
    for (size_t i = 0; i < Rows().size(); ++i) {
      RowEntry& e = Rows()[i];
      if (side_ == 'V' && rt::AllTrim(e.tipo) != "C") {
        e.unitCost = 0;
        if (items::FindCode(itemsTable, e.code)) {
          e.unitCost = itemsTable.VALOR_M() > 0 ? itemsTable.VALOR_M() : itemsTable.COSTO_ULT();
        }
      }
      // Rows removed in the form move nothing and are not fulfilled.
      if (Removed(e)) continue;
      rows_.GoTo(e.recno);
      if (rows_.Eof() || rows_.Deleted()) continue;
      // A row typed into the new document itself has no source: its stock
      // moved when it was typed and it is already the document's own.
      const std::string source = rt::AllTrim(form_.lmultiorig ? rows_.RIFORD() : rows_.Text(chainField_));
      const bool returned = !returnFrom_.empty() && rt::AllTrim(rows_.FPROT()) == returnFrom_ &&
                            rt::AllTrim(rows_.NPROT()).empty();
      if (!returned && (!returnFrom_.empty() || source.empty() || source == rt::AllTrim(protocol_))) {
        typedCounter_ = std::max(typedCounter_, static_cast<int>(rt::Val(rt::Right(rows_.NEXTRIG(), kRowCounterWidth))));
        continue;
      }
      const bool marked = rt::SubStr(rows_.CODICE(), nb + 1, 1) == "_";
      if (rt::AllTrim(e.noV).empty()) {
        changes_.push_back(ChangeEntry{e.recno, marked ? 0 : rows_.QTA(), rows_.LISTUFF(), rows_.SCONTO(), kOpFulfil, 0,
                                       0, rows_.M(), {}, true, e.qtyNow});
      }
      Work w;
      w.entry = i;
      w.recno = e.recno;
      w.component = !rt::AllTrim(rows_.NO_V()).empty();
      if (!w.component) {
        w.taken = rows_.QTA();
        w.own = w.taken;
        complexTaken = w.taken;
        complexSource = e.qtyNow;
      } else {
        w.own = rt::IsZero(complexSource, kQtyDecimals) ? 0 : e.qtyNow * complexTaken / complexSource;
        w.taken = w.own;
      }
      w.open = rt::Round(e.qtyNow - w.own, kQtyDecimals);
      if (marked) w.taken = 0;
      // The description as the clerk left it in the form: the new document's
      // line takes it.
      w.descr = rt::RTrim(rows_.DESCRIZ());
      if (returned) {
        // The invoice keeps its rows whole: nothing stays open anywhere.
        w.returned = true;
        w.open = 0;
        w.price = rows_.LISTUFF();
        w.disc = rows_.SCONTO();
      }
      w.unita = rows_.UNITA();
      w.lu2 = rows_.LU2();
      w.uc = rows_.UC();
      w.codIva = rows_.COD_IVA();
      w.tipo = rows_.TIPO();
      w.noV = rows_.NO_V();
      w.nextrig = rows_.NEXTRIG();
      w.m = rows_.M();
      w.comprot = rows_.COMPROT();
      w.riford = rows_.RIFORD();
      w.chainProt = rows_.Text(chainField_);
      if (ext_.Seek(db::Value(rt::PadR(w.nextrig, 17))) && !ext_.Eof() && ext_.NRIGA() == rt::PadR(w.nextrig, 17)) {
        for (const data::FieldDef& f : ext_.Def().fields) {
          if (f.name != "NRIGA") w.ext.emplace_back(std::string(f.name), ext_.FieldGet(f.name));
        }
      }
      if (w.open > 0) {
        w.source = SourceOf(form_.lmultiorig ? w.riford : w.chainProt);
        if (form_.lmultiorig) w.mappedSource = MappedSource(w.recno);
      }
      work_.push_back(std::move(w));
    }
    return true;
  }

  bool RowInUse() {
    shell::WARNING("Una riga del documento è utilizzata da un altro operatore." + std::string("\r") +
                   "Provare l' evasione più tardi.");
    return false;
  }

  // Every lock and every protocol before the first write.
  bool LockAndNumber() {
    for (const Work& w : work_) {
      if (!data::LOCKRR(rows_, kRowLockSeconds, w.recno)) return RowInUse();
      if (w.mappedSource != 0 && !data::LOCKRR(rows_, kRowLockSeconds, w.mappedSource)) return RowInUse();
    }
    for (const Work& w : work_) {
      if (const std::optional<plant::JobCharge> c = JobChargeOf(w); c && !ReserveJobCharge(job_, *c)) return false;
    }
    for (const Work& w : work_) {
      if (w.source == nullptr || !rt::AllTrim(w.source->residualProtocol).empty() || Numbered(w.source)) continue;
      if (!data::LOCKRR(heads_, kHeaderLockSeconds, w.source->recno)) {
        shell::WARNING(data::InUseMessage("Il documento di origine è utilizzato da un altro operatore.", heads_,
                                          w.source->recno) +
                       "\rProvare l' evasione più tardi.");
        return false;
      }
      const std::optional<std::string> p = NPROT("1");
      if (!p) return false;  // NPROT told the user
      numbered_.emplace_back(w.source, *p);
    }
    return true;
  }

  // What a row of the new document charges to its job order: the quantity
  // it takes at its net price, as the row's removal takes it back.
  std::optional<plant::JobCharge> JobChargeOf(const Work& w) {
    const std::string mark = form_.ncasca != 0 ? "X" : "";
    if (w.taken <= 0 || form_.lmultiorig || !ChargesJobOrder(w.comprot, mark)) return std::nullopt;
    const RowEntry& e = Rows()[w.entry];
    return plant::JobCharge{std::string(1, side_), std::string(1, kind_), w.comprot, w.tipo, e.code, e.descr,
                            w.unita, w.own, w.own * JobNet(e.priceNow, e.discNow)};
  }

  bool Numbered(const SourceDoc* d) const {
    for (const auto& [doc, p] : numbered_) {
      if (doc == d) return true;
    }
    return false;
  }

  void GiveBack() {
    for (auto it = numbered_.rbegin(); it != numbered_.rend(); ++it) NPROT("1", it->second);
    numbered_.clear();
  }

  bool Stock() {
    int effect = form_.ncasca;
    const bool otherYear =
        rt::AllTrim(form_.cannoorig) != "" && rt::AllTrim(form_.cannoorig) != shell::Glob().workingYear;
    // A movement that moved the stock this document would move has moved
    // it already: the document takes it over and moves nothing again.
    const bool movedAlready = chain_ == 'A' && form_.ncascaorig == form_.ncasca;
    if (form_.ncascaorig != 0 && (otherYear || movedAlready)) {
      form_.ncasca = 0;
      effect = 0;
    }
    const std::string counterSite = side_ == 'I' ? rt::AllTrim(form_.ccbnome) : "";
    // The taken rows move as the lines they become (Write marks them so), so
    // their stock moves at the document's site, as their deletion gives it back.
    for (ChangeEntry& c : changes_) {
      c.mark = effect != 0 ? "X" : "";
      c.fromOrder = chain_ == 'O';
    }
    return MODQP(changes_, Rows(), std::string(1, side_), std::string(1, kind_), form_.csede, counterSite, effect);
  }

  void Write() {
    const std::string firstSource = work_.empty() ? std::string() : work_.front().chainProt;
    const std::string ownField = class_ == 'B' ? std::string(1, kind_) + "PROT" : "APROT";
    const std::string mark = form_.ncasca != 0 ? "X" : "";
    std::string ownCounter;
    std::string lastResidualKey;
    for (auto& [doc, p] : numbered_) {
      doc->residualProtocol = p;
      doc->amount = 0;
      doc->vat = 0;
    }
    std::vector<SourceDoc*> newResiduals;
    // A credit note's own lines follow the rows typed into it meanwhile.
    if (!returnFrom_.empty() && typedCounter_ > 0) ownCounter = std::to_string(typedCounter_);
    for (const Work& w : work_) {
      if (w.returned) {
        Return(w, ownCounter, mark);
        continue;
      }
      RowEntry e = Rows()[w.entry];
      rows_.GoTo(w.recno);
      if (rt::IsZero(w.taken, kQtyDecimals)) {
        rows_.Delete();
      } else if (class_ == 'B' && !form_.lmultiorig) {
        rows_.PutText(std::string(1, kind_) + "PROT", "");
        if (chain_ == 'O') rows_.M("");
        rows_.QTA(w.own);
      }
      rows_.Commit();
      if (w.open > 0 && w.source != nullptr) {
        Residual(w, e, lastResidualKey, newResiduals);
      }
      if (w.taken > 0 && !form_.lmultiorig) {
        if (!w.component) ownCounter = items::CODICE1(ownCounter, kRowCounterWidth);
        const std::string key = protocol_ + rt::PadL(rt::AllTrim(ownCounter), kRowCounterWidth);
        const double net = Net(e.priceNow, e.discNow);
        e.descr = w.descr;
        AppendLine(true, ownField, protocol_, firstSource, e, w, w.own, mark, key, net);
        if (const std::optional<plant::JobCharge> c = JobChargeOf(w)) BookJobCharge(job_, *c);
      }
    }
    // A row added afterwards follows the own rows and the typed ones.
    const int last = std::max(static_cast<int>(rt::Val(ownCounter)), typedCounter_);
    if (last > 0) form_.cnriga = rt::PadL(std::to_string(last), kRowCounterWidth);
    Totals(newResiduals);
  }

  // An invoice's row taken back by the credit note: the row goes back to
  // what it was, and the credit note gets a line of its own with what the
  // form showed; its snapshot entry becomes that line, added by this save.
  void Return(const Work& w, std::string& ownCounter, const std::string& mark) {
    RowEntry& e = Rows()[w.entry];
    rows_.GoTo(w.recno);
    rows_.QTA(e.qtyOpen);
    rows_.LISTUFF(e.priceOpen);
    rows_.SCONTO(e.discOpen);
    rows_.DESCRIZ(e.descr);
    rows_.Commit();
    if (rt::IsZero(w.own, kQtyDecimals)) {
      e.state = 1;  // nothing taken back: no line, nothing counted
      return;
    }
    if (!w.component) ownCounter = items::CODICE1(ownCounter, kRowCounterWidth);
    const std::string key = protocol_ + rt::PadL(rt::AllTrim(ownCounter), kRowCounterWidth);
    RowEntry now = e;
    now.priceNow = w.price;
    now.discNow = w.disc;
    now.descr = w.descr;
    AppendLine(true, "NPROT", protocol_, rt::PadL(returnFrom_, 12), now, w, w.own, w.taken > 0 ? mark : "", key,
               Net(w.price, w.disc));
    now.recno = out_.RecNo();
    now.nextrig = key;
    now.state = w.component ? 0 : 2;
    now.qtyOpen = 0;
    now.qtyNow = w.own;
    e = now;
  }

  // `own`: a row of the new document (else a residual row).
  void AppendLine(bool own, const std::string& field, const std::string& protocol, const std::string& riford,
                  const RowEntry& e, const Work& w, double qty, const std::string& m, const std::string& key,
                  double net) {
    data::AppendRecord(out_, [&](db::DbServer&) {
      bool ok = out_.PutText(field, protocol) && out_.CODICE(e.code) && out_.DESCRIZ(rt::Left(e.descr, 60)) &&
                out_.UNITA(w.unita) && out_.LU2(w.lu2) && out_.UC(w.uc) && out_.QTA(qty) &&
                out_.LISTUFF(e.priceNow) && out_.SCONTO(rt::Left(e.discNow, 24)) && out_.COD_IVA(w.codIva) &&
                out_.ALI_IVA(e.aliIva) && out_.M(m) && out_.TIPO(w.tipo) && out_.NEXTRIG(key) &&
                out_.NO_V(w.noV) && out_.COMPROT(w.comprot);
      if (own && !riford.empty()) ok = ok && out_.RIFORD(riford);
      if (side_ == 'V' && !returnFrom_.empty() && form_.ncasca == 1) {
        // Goods back from the customer come in at the cost the stock took.
        ok = ok && out_.COSTO_C(e.unitCost) && out_.COSTO_V(net);
      } else if (side_ == 'V') {
        ok = ok && out_.COSTO_S(e.unitCost) && out_.COSTO_V(net);
      } else if (own && side_ == 'A' && kind_ == 'N') {
        ok = ok && out_.COSTO_S(net);
      } else {
        ok = ok && out_.COSTO_C(net);
      }
      return ok;
    });
    if (!w.ext.empty()) {
      data::AppendRecord(ext_, [&](db::DbServer&) {
        bool ok = ext_.NRIGA(key);
        for (const auto& [name, value] : w.ext) ok = ok && ext_.FieldPut(name, value);
        return ok;
      });
    }
  }

  void Residual(const Work& w, const RowEntry& e, std::string& lastKey, std::vector<SourceDoc*>& made) {
    SourceDoc& d = *w.source;
    if (d.residualRecno == 0) {
      heads_.GoTo(d.recno);
      const std::string site = rt::AllTrim(form_.csede);
      data::AppendRecord(newHeads_, [&](db::DbServer&) {
        // Aligned as its rows' key is, whatever the counter's width.
        bool ok = newHeads_.NUMPROT(rt::PadL(rt::AllTrim(d.residualProtocol), 12)) && newHeads_.NOME(form_.nome) &&
                  newHeads_.STATO("R") && newHeads_.COMPROT(w.comprot);
        for (const char* f : {"CAUSALE", "DATAPROT", "NUMDOC", "DATADOC", "NOTE", "SCONTO", "AGENTE", "CODIVA",
                              "COD_PAG", "A", "DCAUSAL", "CODPA"}) {
          ok = ok && newHeads_.FieldPut(f, heads_.FieldGet(f));
        }
        if (!site.empty() && site != rt::AllTrim(SEDIMP())) ok = ok && newHeads_.TONOME(site);
        return ok;
      });
      d.residualRecno = newHeads_.RecNo();
      made.push_back(&d);
    }
    if (form_.lmultiorig && w.mappedSource != 0) {
      rows_.GoTo(w.mappedSource);
      rows_.QTA(rt::AllTrim(rows_.NO_V()).empty() ? w.taken : w.own);
      rows_.Commit();
    }
    if (!w.component || lastKey.empty()) {
      const std::string last = lastKey.empty() ? std::string() : rt::Right(lastKey, kRowCounterWidth);
      lastKey = rt::PadL(rt::AllTrim(d.residualProtocol), 12) +
                rt::PadL(rt::AllTrim(items::CODICE1(last, kRowCounterWidth)), kRowCounterWidth);
    }
    const double net = Net(e.priceNow, e.discNow);
    AppendLine(false, chainField_, rt::PadL(rt::AllTrim(d.residualProtocol), 12), "", e, w, w.open, w.m, lastKey, net);
    const double amount = net * w.open;
    d.amount += amount;
    d.vat += amount * e.aliIva / 100;
  }

  // A source and its residual document store the totals their lines now
  // give, by the rule of every stored document, priced as the source was.
  void Totals(const std::vector<SourceDoc*>& made) {
    for (SourceDoc* d : made) {
      heads_.GoTo(d->recno);  // locked in the first pass
      const pricing::AmountDecimals decimals = StoredDecimals(heads_);
      newHeads_.GoTo(d->residualRecno);
      if (data::LOCKR(newHeads_, kHeaderLockSeconds)) {
        PutStoredTotals(newHeads_, decimals);
        newHeads_.Commit();
      }
      data::UNLOCKR(newHeads_);
      heads_.GoTo(d->recno);
      PutStoredTotals(heads_, decimals);
      heads_.Commit();
    }
  }

  FulfilForm& form_;
  const char chain_;
  const char class_;
  const char side_;
  const char kind_;
  const std::string chainField_;
  const std::string protocol_;
  const std::string returnFrom_;  // a credit note made from this invoice
  std::optional<GIORMAG> own_;
  GIORMAG& rows_;    // the rows, locked and rewritten
  GIORMAG out_;      // appends (an append releases its table's other locks)
  std::optional<MOVIDOC> ownHeads_;
  MOVIDOC& heads_;   // the source headers, locked
  const uint32_t headsAt_;
  MOVIDOC newHeads_; // the residual headers
  EXTRIG ext_;
  std::vector<ChangeEntry> changes_;
  std::vector<Work> work_;
  plant::JobBooking job_;
  std::vector<std::pair<SourceDoc*, std::string>> numbered_;
  int typedCounter_ = 0;  // the highest row number of the rows typed into the new document
};

}  // namespace

std::string EVADOC(FulfilForm& form, char chain) { return Evadoc(form, chain).Run(); }

}  // namespace documents
