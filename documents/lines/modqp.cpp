#include "documents/lines/modqp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/next_year_stock.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "items/core/qta4sede.h"
#include "plant/testdist.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {
namespace {

constexpr unsigned kItemLockSeconds = 1;
constexpr int kCodeWidth = 20;
constexpr int kQtyDecimals = 3;

char Letter(std::string_view s) { return s.empty() ? ' ' : s[0]; }

double Net(double price, std::string_view discount) { return price * (100 - pricing::SCONTO2N(discount)) / 100; }

bool Zero(double x) { return rt::IsZero(x, 6); }

std::string Figure(double x) { return rt::FormatItalian(x, items::QuantityDecimals(), false); }

bool IsStockKind(std::string_view kind) { return kind == "I" || kind == "B"; }

// A line that moves the stock: "X", or "C" on a document charged to a job
// order. Both move the stock at the document's site too, so that the sites
// always add up to the item's stock and a recomputation finds them again.
bool StockMark(const ChangeEntry& c) {
  const std::string m = rt::AllTrim(c.mark);
  return m == "X" || m == "C";
}

bool SeekItem(items::ITEMS& it, std::string_view code) {
  it.Seek(db::Value(rt::PadR(rt::RTrim(code), kCodeWidth)));
  return it.Found() && !it.Eof();
}

struct Component {
  std::string code;
  uint32_t recno = 0;
  std::string kind;
  std::string descr;
  double perUnit = 0;
};

// One change entry that moves something, with what pass 1 found out.
struct Effect {
  size_t change = 0;
  std::string code;
  uint32_t recno = 0;
  std::string kind;
  std::string descr;
  std::vector<Component> comps;
  double base = 0;  // of a complex row: what its component rows stand for
};

// The stock check of a complex row over its component rows: the rows
// sharing its key that are not complex lines, each per unit of `base`, the
// quantity the component rows were written for.
std::vector<plant::DistCheckRow> ComplexCheck(const RowEntry& complex, const std::vector<RowEntry>& rows, double base) {
  std::vector<plant::DistDocLine> lines;
  for (const RowEntry& r : rows) {
    if (r.recno == complex.recno || rt::AllTrim(r.code).empty()) continue;
    lines.push_back({rt::RTrim(r.code), r.qtyOpen, static_cast<double>(r.recno), r.tipo, r.nextrig});
  }
  if (lines.empty()) return {};
  return plant::TESTDIST(complex.code, lines, base, complex.nextrig);
}

// The quantity a complex row's component rows stand for: its quantity, or,
// for a row not yet written (no quantity yet), the quantity it is being
// given.
double ComponentBase(const RowEntry& complex, const ChangeEntry& c) {
  return !Zero(complex.qtyNow) || c.op != kOpChange ? complex.qtyNow : c.qty;
}

std::vector<Component> ComponentRows(const RowEntry& complex, const std::vector<RowEntry>& rows, double base) {
  std::vector<Component> out;
  const std::vector<plant::DistCheckRow> check = ComplexCheck(complex, rows, base);
  for (size_t i = 1; i < check.size(); ++i) {
    for (const RowEntry& r : rows) {
      if (r.recno == static_cast<uint32_t>(check[i].ref)) out.push_back({rt::RTrim(r.code), 0, "", "", check[i].qty});
    }
  }
  return out;
}

class Modqp {
 public:
  Modqp(std::vector<ChangeEntry>& changes, std::vector<RowEntry>& rows, std::string_view side, std::string_view kind,
        std::string_view site, std::string_view counterSite, int effect, std::set<std::string>* saidBelow)
      : changes_(changes),
        rows_(rows),
        side_(Letter(side)),
        kind_(Letter(kind)),
        site_(rt::RTrim(site)),
        counterSite_(rt::RTrim(counterSite)),
        effect_(effect),
        negativeAllowed_(shell::Glob().settings.giacenzaMeno),
        saidBelow_(saidBelow) {}

  bool Run() {
    if (!items_.IsOpen() || !items_.SetOrder("CODICE")) return false;  // the open check told the user
    bool ok = Prepare() && Available();
    if (ok) Apply();
    sites_.reset();
    data::UNLOCKR(items_);
    items_.Close();
    if (!ok) {
      if (!lockMessage_.empty()) {
        shell::WARNING(lockMessage_ + " !" + "\r" + ModqpHint(changes_.front().op));
      } else if (!shortage_.empty()) {
        shell::ERROR(shortage_ + "\r" + ShortageHint(changes_.front().op));
      }
      return false;
    }
    for (const std::string& d : sitesNotBooked_) {
      shell::WARNING("La giacenza per sede di " + d +
                     " non è stata aggiornata:\rl'archivio delle sedi è utilizzato da un altro operatore.");
    }
    if (!underStock_.empty()) {
      shell::WARNING((IsStockKind(lastKind_) ? "" : "ARTICOLI SOTTOSCORTA:\r") + underStock_);
    }
    if (stockMoved_) NoteNextYearOpeningStock();
    return true;
  }

 private:
  RowEntry* RowOf(uint32_t recno) {
    for (RowEntry& r : rows_) {
      if (r.recno == recno) return &r;
    }
    return nullptr;
  }

  // Pass 1: deltas, locks.
  bool Prepare() {
    for (size_t i = 0; i < changes_.size(); ++i) {
      ChangeEntry& c = changes_[i];
      RowEntry* r = RowOf(c.row);
      if (r == nullptr || rt::AllTrim(r->code).empty() || !SeekItem(items_, r->code)) continue;
      Effect e{i, rt::RTrim(r->code), items_.RecNo(), rt::AllTrim(items_.TIPO()), rt::RTrim(items_.DESCRIZ()), {}};
      Deltas(c, *r);
      if (Zero(c.dq) && Zero(c.dv)) continue;
      if (r->lu2 && r->uc != 0) c.dq /= r->uc;
      if (!data::LOCKRR(items_, kItemLockSeconds, e.recno)) {
        lockMessage_ = "L' articolo " + e.descr + " è utilizzato dal un altro operatore ";
        return false;
      }
      if (IsStockKind(e.kind) && BooksSite(c) && !LockSite(e.code, e.descr, SiteOf(c))) return false;
      if (e.kind == "C") {
        e.base = ComponentBase(*r, c);
        for (Component& comp : ComponentRows(*r, rows_, e.base)) {
          if (!SeekItem(items_, comp.code)) continue;
          comp.recno = items_.RecNo();
          comp.kind = rt::AllTrim(items_.TIPO());
          comp.descr = rt::RTrim(items_.DESCRIZ());
          if (!data::LOCKRR(items_, kItemLockSeconds, comp.recno)) {
            lockMessage_ = "Il componente " + comp.descr + " è utilizzato da un altro operatore";
            return false;
          }
          if (comp.kind == "I" && MovesStockAt(c) && StockMark(c) && !Zero(c.dq * comp.perUnit) &&
              !LockSite(comp.code, comp.descr, SiteOf(c))) {
            return false;
          }
          e.comps.push_back(comp);
        }
      }
      effects_.push_back(std::move(e));
    }
    return true;
  }

  // Whether pass 2 books the entry's stock (of a simple item) at the sites.
  bool MovesStockAt(const ChangeEntry& c) const { return kind_ != 'O' || c.op == kOpFulfil; }
  bool BooksSite(const ChangeEntry& c) const {
    return MovesStockAt(c) && !Zero(c.dq) && (side_ == 'I' || StockMark(c));
  }

  // The site rows an entry books are locked with the items, so that pass 2
  // never moves an item's stock without its site rows.
  bool LockSite(const std::string& code, const std::string& descr, const std::string& site) {
    if (!sites_) sites_.emplace();
    if (sites_->Lock(code, site, Transfer() ? counterSite_ : std::string())) return true;
    lockMessage_ = "La giacenza per sede di " + descr + " è utilizzata da un altro operatore";
    return false;
  }

  void Deltas(ChangeEntry& c, RowEntry& r) {
    const double now = Net(r.priceNow, r.discNow);
    const double given = Net(c.price, c.discount);
    // A purchase, and a load whose row carries no cost of its own, came in
    // at its net price, which its price changes move: its removal and its
    // abandon take out, or put back, value at its prices too.
    const bool atPrice = side_ == 'A' || (kind_ == 'C' && r.unitCost == 0);
    double q = c.dq;
    double v = c.dv;
    switch (c.op) {
      case kOpChange:
        if (c.price == 0) {
          q = r.qtyNow - c.qty;
          v = q * (r.unitCost > 0 ? r.unitCost : now);
        } else {
          v = r.qtyNow * (now - given);
        }
        break;
      case kOpAbandon:
        if (r.state != 1) q = r.qtyNow - r.qtyOpen;
        v = atPrice ? r.qtyNow * now - r.qtyOpen * Net(r.priceOpen, r.discOpen) : q * r.unitCost;
        break;
      case kOpRemove:
        q = -c.qty;
        v = q * (atPrice ? now : r.unitCost);
        break;
      case kOpFulfil:
        q = -c.qty;
        if (side_ == 'V') {
          r.unitCost = items_.VALOR_M();
          v = q * r.unitCost;
        } else {
          v = q * given;
        }
        break;
      case kOpOrderState:
        q = -r.qtyNow;
        break;
      default:
        break;
    }
    // The entries count what leaves: a load, a purchase order and a
    // transfer's receiving site take the opposite. A job-order unload of an
    // internal movement takes goods out like any unload.
    if (effect_ == 1 || (kind_ == 'O' && side_ == 'A') || (side_ == 'I' && effect_ != 2)) {
      q = -q;
      v = -v;
    }
    c.dq = q;
    c.dv = v;
  }

  std::string SiteOf(const ChangeEntry& c) const { return c.site ? rt::RTrim(*c.site) : site_; }

  // Whether an entry moves GIACENZA, and the per-site stock, of a simple item.
  bool MovesStock() const { return effect_ > 0; }
  // A transfer between two sites: the counter-site gives what the site takes.
  bool Transfer() const { return side_ == 'I' && kind_ == '_'; }
  bool MovesSite(const ChangeEntry& c) const { return side_ == 'I' || StockMark(c); }

  // Availability, on the sums of all entries.
  bool Available() {
    if (kind_ == 'O' || negativeAllowed_) return true;
    std::map<std::string, double> stock;
    std::map<std::string, std::map<std::string, double>> site;  // site -> item -> demand
    std::map<std::string, double> giving;
    for (const Effect& e : effects_) {
      const ChangeEntry& c = changes_[e.change];
      if (IsStockKind(e.kind)) {
        if (MovesStock()) stock[e.code] += c.dq;
        if (MovesSite(c)) site[SiteOf(c)][e.code] += c.dq;
        if (Transfer()) giving[e.code] -= c.dq;
      } else if (e.kind == "C") {
        for (const Component& comp : e.comps) {
          if (comp.kind != "I") continue;
          stock[comp.code] += c.dq * comp.perUnit;
          if (StockMark(c)) site[SiteOf(c)][comp.code] += c.dq * comp.perUnit;
        }
      }
    }
    for (const Effect& e : effects_) {
      const std::string at = SiteOf(changes_[e.change]);
      if (IsStockKind(e.kind)) {
        const double g = StockOf(e.recno);
        if (Short(g, stock, e.code)) {
          shortage_ = "La giacenza di " + e.descr + " ammonta a " + Figure(g) + " unità.";
          return false;
        }
        if (ShortAtSite(g, site[at], e.code, at)) {
          shortage_ = "La q.tà richiesta di " + e.descr + " non è disponibile" + "\r" + "nel magazzino " + at;
          return false;
        }
        if (ShortAtSite(g, giving, e.code, counterSite_)) {
          shortage_ = "La q.tà richiesta di " + e.descr + " non è disponibile" + "\r" + "nel magazzino " +
                      (counterSite_.empty() ? std::string("principale") : counterSite_);
          return false;
        }
      } else if (e.kind == "C") {
        for (const Component& comp : e.comps) {
          if (comp.kind == "I" && Short(StockOf(comp.recno), stock, comp.code)) {
            shortage_ = "La giacenza di " + e.descr + " ammonta a " + Figure(Allowed(e)) + " unità.";
            return false;
          }
        }
        for (const Component& comp : e.comps) {
          if (comp.kind == "I" && ShortAtSite(StockOf(comp.recno), site[at], comp.code, at)) {
            shortage_ = "La q.tà richiesta di " + e.descr + " non è disponibile" + "\r" + "nella sede " + at;
            return false;
          }
        }
      }
    }
    return true;
  }

  // A change that lowers the figure below zero; one that raises it passes.
  static bool Short(double figure, const std::map<std::string, double>& demand, const std::string& code) {
    const auto it = demand.find(code);
    if (it == demand.end() || rt::Round(it->second, kQtyDecimals) >= 0) return false;
    return rt::Round(figure + it->second, kQtyDecimals) < 0;
  }
  static bool ShortAtSite(double giacenza, const std::map<std::string, double>& demand, const std::string& code,
                          const std::string& at) {
    if (demand.find(code) == demand.end()) return false;
    const warehouse::SiteStock s = warehouse::TESTQ4SEDE(code, at);
    return Short(s.untracked ? giacenza : s.qty, demand, code);
  }

  double StockOf(uint32_t recno) {
    items_.GoTo(recno);
    return items_.GIACENZA();
  }

  // The quantity of a complex item that its components' stock allows.
  double Allowed(const Effect& e) {
    const RowEntry* r = RowOf(changes_[e.change].row);
    if (r == nullptr) return 0;
    const std::vector<plant::DistCheckRow> check = ComplexCheck(*r, rows_, e.base);
    return check.empty() ? 0 : check[0].stock;
  }

  // Pass 2.
  void Apply() {
    for (const Effect& e : effects_) {
      const ChangeEntry& c = changes_[e.change];
      lastKind_ = e.kind;
      if (kind_ == 'O' || (c.op == kOpFulfil && c.fromOrder) || c.op == kOpOrderState) OrderTotals(e, c);
      if (kind_ != 'O' || c.op == kOpFulfil) {
        if (IsStockKind(e.kind)) {
          SimpleStock(e, c);
        } else if (e.kind == "C") {
          ComplexStock(e, c);
        }
      }
    }
  }

  void OrderTotals(const Effect& e, const ChangeEntry& c) {
    double q = c.dq;
    if (c.op == kOpOrderState) {
      if (rt::AllTrim(c.mark) != "Z") q = -q;
    } else if (c.op != kOpFulfil) {
      // A change of an open order line moves the totals by the line's change;
      // a quote's line (no mark) moves nothing.
      q = rt::AllTrim(c.mark) == "O" ? -q : 0;
    }
    if (c.op == kOpFulfil && c.onOrder && std::abs(q) > std::max(*c.onOrder, 0.0)) {
      q = std::copysign(std::max(*c.onOrder, 0.0), q);
    }
    if (Zero(q)) return;
    AddOrdered(e.recno, q);
    if (e.kind == "C") {
      for (const Component& comp : e.comps) AddOrdered(comp.recno, q * comp.perUnit);
    }
  }

  void AddOrdered(uint32_t recno, double q) {
    items_.GoTo(recno);
    if (side_ == 'V') {
      items_.QTA_PRE(items_.QTA_PRE() + q);
    } else {
      items_.QTA_ORD(items_.QTA_ORD() - q);
    }
    items_.Commit();
  }

  void BookSite(const std::string& code, const std::string& descr, double q, const std::string& site) {
    // Pass 1 locked what this needs; only a refused write can fail here.
    const bool booked = sites_ && (Transfer() ? sites_->Transfer(code, q, site, counterSite_)
                                              : sites_->Move(code, q, site));
    if (!booked) sitesNotBooked_.push_back(descr);
  }

  void SimpleStock(const Effect& e, const ChangeEntry& c) {
    const double q = c.dq;
    const double v = c.dv;
    if ((!Zero(q) && (MovesSite(c) || MovesStock())) || (!Zero(v) && MovesStock())) stockMoved_ = true;
    if (!Zero(q) && MovesSite(c)) BookSite(e.code, e.descr, q, SiteOf(c));
    items_.GoTo(e.recno);
    if (!Zero(q) && MovesStock()) items_.GIACENZA(items_.GIACENZA() + q);
    // Value goes with the stock: a document that moves no stock (a transfer)
    // moves no value.
    if (!Zero(v) && MovesStock()) {
      const double g = items_.GIACENZA();
      if (rt::IsZero(g, kQtyDecimals)) {
        items_.VALORE(0);
        items_.VALOR_M(0);
      } else {
        items_.VALORE(items_.VALORE() + v);
        items_.VALOR_M(items_.VALORE() / g);
      }
    }
    items_.Commit();
    const double g = items_.GIACENZA();
    const double min = items_.GIACENZA_M();
    if (MovesStock() && FellBelow(c, g - q, g, min) && FirstSaid(e.code)) {
      underStock_ = "L' articolo " + e.descr + " è sceso sotto" + "\r" + "la scorta minima di " + Figure(min) + " unità.";
    }
  }

  // Whether this change takes the stock below the minimum: a sale or an
  // unload that crosses it. A load, a removed row or an abandon never does,
  // and a stock already below is not said again at every change of the row.
  bool FellBelow(const ChangeEntry& c, double before, double after, double min) const {
    if (c.op == kOpRemove || c.op == kOpAbandon || !(after < before)) return false;
    const double b = rt::Round(before, kQtyDecimals), a = rt::Round(after, kQtyDecimals);
    return b >= min && min > a && !(negativeAllowed_ && a <= 0);
  }

  // Whether an item's crossing of its minimum is said: once per document
  // when the caller keeps what was said (a row removed and typed again, or
  // copied and then typed, crosses again).
  bool FirstSaid(const std::string& code) {
    return saidBelow_ == nullptr || saidBelow_->insert(rt::RTrim(code)).second;
  }

  void ComplexStock(const Effect& e, const ChangeEntry& c) {
    const double q = c.dq;
    const double s = Allowed(e);
    items_.GoTo(e.recno);
    const double min = items_.GIACENZA_M();
    if (FellBelow(c, s, s + q, min) && FirstSaid(e.code)) {
      underStock_ = "\rL' articolo " + e.descr + " è sceso sotto le " + Figure(min) + " unità.";
    }
    for (const Component& comp : e.comps) {
      if (comp.kind != "I") continue;
      const double moved = q * comp.perUnit;
      if (!Zero(moved)) stockMoved_ = true;
      if (StockMark(c) && !Zero(moved)) BookSite(comp.code, comp.descr, moved, SiteOf(c));
      items_.GoTo(comp.recno);
      items_.GIACENZA(items_.GIACENZA() + moved);
      items_.VALORE(items_.VALORE() + items_.VALOR_M() * moved);
      items_.Commit();
      const double g = items_.GIACENZA();
      const double cmin = items_.GIACENZA_M();
      if (FellBelow(c, g - moved, g, cmin) && FirstSaid(comp.code)) {
        underStock_ += "\rIl componente " + comp.descr + " è sceso sotto le " + Figure(cmin) + " unità.";
      }
    }
  }

  std::vector<ChangeEntry>& changes_;
  std::vector<RowEntry>& rows_;
  const char side_;
  const char kind_;
  const std::string site_;
  const std::string counterSite_;
  const int effect_;
  const bool negativeAllowed_;
  std::set<std::string>* const saidBelow_;
  items::ITEMS items_;
  std::vector<Effect> effects_;
  std::string lockMessage_;
  std::string shortage_;
  std::string underStock_;
  std::string lastKind_;
  bool stockMoved_ = false;  // some stock, its value or a site's row moved
  std::vector<std::string> sitesNotBooked_;
  std::optional<warehouse::SiteBatch> sites_;
};

}  // namespace

std::string ModqpHint(int op) {
  switch (op) {
    case kOpChange:
      return "Verrà ripristinato il valore originario.";
    case kOpAbandon:
      return "Le modifiche non possono essere abbandonate.";
    case kOpRemove:
      return "Provare la cancellazione più tardi.";
    case kOpFulfil:
      return "Provare l' evasione più tardi.";
    case kOpOrderState:
      return "Provare la gestione dell' ordine più tardi.";
    default:
      return "";
  }
}

std::string ShortageHint(int op) {
  std::string undone;
  switch (op) {
    case kOpChange:
      undone = "La riga non è stata salvata.";
      break;
    case kOpAbandon:
      undone = "Le modifiche non possono essere abbandonate.";
      break;
    case kOpRemove:
      undone = "Nulla è stato cancellato.";
      break;
    case kOpFulfil:
      undone = "L' evasione non è stata eseguita.";
      break;
    case kOpOrderState:
      undone = "Lo stato dell' ordine non è stato cambiato.";
      break;
    default:
      undone = "Nulla è stato salvato.";
  }
  return undone + kShortageWay;
}

bool MODQP(std::vector<ChangeEntry>& changes, std::vector<RowEntry>& rows, std::string_view side,
           std::string_view kind, std::string_view site, std::string_view counterSite, int stockEffect,
           std::set<std::string>* saidBelowMinimum) {
  if (changes.empty()) return true;  // nothing to open, lock or tell
  return Modqp(changes, rows, side, kind, site, counterSite, stockEffect, saidBelowMinimum).Run();
}

}  // namespace documents
