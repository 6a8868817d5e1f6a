#include "items/core/qta4sede.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/gestglobini.h"
#include "base/globals.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "items/core/items.h"
#include "items/core/qtasede.h"
#include "platform/db/write_watch.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace warehouse {
namespace {

constexpr unsigned kLockSeconds = 5;
constexpr int kCodeWidth = 20;
constexpr int kQtaDecimals = 3;

struct Row {
  uint32_t recno = 0;
  std::string site;  // without trailing blanks
  double qty = 0;
};

bool ScopeItem(QTASEDE& t, std::string_view code) {
  if (!t.IsOpen() || !t.SetOrder("CODSEDE")) return false;
  const db::Value key(rt::PadR(rt::RTrim(code), kCodeWidth));
  t.OrderScope(db::DbServer::kTop, key);
  t.OrderScope(db::DbServer::kBottom, key);
  t.GoTop();
  return true;
}

std::vector<Row> ReadRows(QTASEDE& t) {
  std::vector<Row> rows;
  for (t.GoTop(); !t.Eof(); t.Skip()) rows.push_back({t.RecNo(), rt::RTrim(t.SEDE()), t.QTA()});
  return rows;
}

Row* Find(std::vector<Row>& rows, std::string_view site) {
  for (Row& r : rows) {
    if (r.site == site) return &r;
  }
  return nullptr;
}

// The item's GIACENZA; 0 when the code is not in the item table.
double ItemStock(std::string_view code) {
  items::ITEMS it({}, true, true);
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return 0;
  return it.Seek(db::Value(rt::PadR(rt::RTrim(code), kCodeWidth))) ? it.GIACENZA() : 0;
}

// Seeding happens when a site other than the main one takes part.
bool Seeds(std::string_view site, std::string_view giving) { return !SiteKey(site).empty() || !SiteKey(giving).empty(); }

// The writes of one call, all under the locks the call holds.
class Writer {
 public:
  Writer(QTASEDE& t, std::string_view code) : t_(t), code_(code) {}

  bool Append(std::string_view site, double qty, bool dropZero) {
    if (!t_.Append() || !t_.CODICE(code_) || !t_.SEDE(site) || !t_.QTA(qty) || !t_.Commit()) return false;
    return !dropZero || Stored() != 0 || Drop();
  }
  bool Set(const Row& row, double qty) {
    if (!t_.GoTo(row.recno) || !t_.QTA(qty) || !t_.Commit()) return false;
    return Stored() != 0 || Drop();
  }
  bool Remove(const Row& row) { return t_.GoTo(row.recno) && Drop(); }
  bool Rename(const Row& row, std::string_view site) {
    return t_.GoTo(row.recno) && t_.SEDE(site) && t_.Commit();
  }

 private:
  double Stored() const { return rt::Round(t_.QTA(), kQtaDecimals); }
  bool Drop() { return t_.Delete() && t_.Commit(); }

  QTASEDE& t_;
  std::string code_;
};

// One item's rows when the main site is named `newName` where it was
// `oldName`, all of them locked: the main row takes the old name (joining a
// row of that name), then the new name's row becomes the main row (joining
// it), so that every site keeps its stock under the name it is read by.
bool RenameItemSites(QTASEDE& t, std::string_view code, const std::string& oldName, const std::string& newName) {
  if (!ScopeItem(t, code)) return false;
  std::vector<Row> rows = ReadRows(t);
  Writer w(t, rt::PadR(rt::RTrim(code), kCodeWidth));
  bool ok = true;
  const Row* main = Find(rows, "");
  if (main != nullptr && !oldName.empty()) {
    const Row* old = Find(rows, oldName);
    ok = old != nullptr ? w.Set(*old, old->qty + main->qty) && w.Remove(*main) : w.Rename(*main, oldName);
    main = nullptr;
  }
  const Row* named = newName.empty() ? nullptr : Find(rows, newName);
  if (ok && named != nullptr) {
    ok = main != nullptr ? w.Set(*main, main->qty + named->qty) && w.Remove(*named) : w.Rename(*named, "");
  }
  // A main row left alone goes: the item is untracked again.
  if (ok && ScopeItem(t, code)) {
    rows = ReadRows(t);
    if (rows.size() == 1 && rows.front().site.empty()) ok = w.Remove(rows.front());
  }
  return ok;
}

}  // namespace

bool RenameMainSite(std::string_view before, std::string_view now) {
  MainSiteRows rows(before, now);
  return rows.Lock() && rows.Apply();
}

MainSiteRows::MainSiteRows(std::string_view before, std::string_view now)
    : old_(rt::AllTrim(before)), new_(rt::AllTrim(now)) {}

MainSiteRows::~MainSiteRows() {
  if (t_) data::UNLOCKR(*t_);
}

bool MainSiteRows::Lock() {
  if (old_ == new_) return true;
  t_ = std::make_unique<QTASEDE>();
  if (!t_->IsOpen()) return false;
  QTASEDE& t = *t_;
  // The rows that change: main rows, rows of either name. Rows another
  // workstation appends meanwhile are locked in turn; the scan that finds
  // every such row held is the one the changes rely on.
  const auto changes = [&](const std::string& site) {
    return site.empty() || (!old_.empty() && site == old_) || (!new_.empty() && site == new_);
  };
  for (bool locked = true; locked;) {
    locked = false;
    t.SetOrder(0);
    for (uint32_t r = 1, last = t.LastRec(); r <= last; ++r) {
      if (!t.GoTo(r) || t.Deleted() || !changes(rt::AllTrim(t.SEDE()))) continue;
      codes_.insert(rt::RTrim(t.CODICE()));
      if (t.IsLocked(r)) continue;
      if (!data::LOCKRR(t, kLockSeconds, r)) {
        data::UNLOCKR(t);
        codes_.clear();
        return false;
      }
      locked = true;
    }
  }
  return true;
}

bool MainSiteRows::Apply() {
  if (old_ == new_) return true;
  if (!t_) return false;
  bool ok = true;
  for (const std::string& code : codes_) ok = RenameItemSites(*t_, code, old_, new_) && ok;
  return ok;
}

std::string SiteKey(std::string_view site) {
  const std::string name = rt::RTrim(site);
  const std::string main = rt::AllTrim(shell::CurrentMainSite());
  return !main.empty() && rt::AllTrim(name) == main ? std::string() : name;
}

std::string SiteShown(std::string_view key) {
  const std::string name = rt::RTrim(key);
  return name.empty() ? rt::AllTrim(shell::CurrentMainSite()) : name;
}

SiteStock TESTQ4SEDE(std::string_view code, std::string_view site) {
  QTASEDE t({}, true, true);
  if (!ScopeItem(t, code)) return {true, 0};
  std::vector<Row> rows = ReadRows(t);
  const std::string wanted = SiteKey(site);
  if (rows.empty() && wanted.empty()) return {true, 0};
  const Row* row = Find(rows, wanted);
  return {false, row != nullptr ? row->qty : 0};
}

SiteBatch::SiteBatch() : t_(std::make_unique<QTASEDE>()) {}

SiteBatch::~SiteBatch() { data::UNLOCKR(*t_); }

bool SiteBatch::Lock(std::string_view code, std::string_view site, std::string_view giving) {
  // A second movement of one item at a site other than the main one may
  // find the rows the first emptied and have to seed them again, which
  // needs the file lock: it is taken now, with the rest.
  if (!HoldRows(code, site, giving)) return false;
  return !Seeds(site, giving) || ++movements_[rt::RTrim(code)] < 2 || LockTable();
}

bool SiteBatch::HoldRows(std::string_view code, std::string_view site, std::string_view giving) {
  const bool seeds = Seeds(site, giving);
  // Rows another caller appends while this one waits are locked in turn;
  // the read that finds every row held is the one the writes rely on.
  for (;;) {
    if (!ScopeItem(*t_, code)) return false;
    const std::vector<Row> rows = ReadRows(*t_);
    if (rows.empty()) {
      // An untracked item is seeded from nothing that can be locked: the
      // file lock serialises seeding, and the rows are read again under it.
      if (!seeds || fileLocked_) return true;
      if (!LockTable()) return false;
      continue;
    }
    bool allHeld = true;
    for (const Row& r : rows) {
      if (t_->IsLocked(r.recno)) continue;
      allHeld = false;
      if (!data::LOCKRR(*t_, kLockSeconds, r.recno)) return false;
    }
    if (allHeld) return true;
  }
}

bool SiteBatch::LockTable() {
  if (fileLocked_) return true;
  if (!data::RetryFor(kLockSeconds, [this] { return t_->FLock(); })) return false;
  fileLocked_ = true;
  return true;
}

bool SiteBatch::Move(std::string_view code, double qty, std::string_view site, std::string_view giving) {
  // A giver named is a transfer, the named main site included.
  if (rt::AllTrim(giving).empty()) return Book(code, qty, site, std::nullopt);
  return Book(code, qty, site, SiteKey(giving));
}

bool SiteBatch::GiveBack(std::string_view code, double qty, std::string_view site) {
  if (!Book(code, qty, site, std::nullopt)) return false;
  ahead_[rt::RTrim(code)] += qty;
  return true;
}

bool SiteBatch::Transfer(std::string_view code, double qty, std::string_view to, std::string_view from) {
  return Book(code, qty, to, SiteKey(from));
}

bool SiteBatch::Book(std::string_view code, double qty, std::string_view site, const std::optional<std::string>& giver) {
  const std::string receiving = SiteKey(site);
  // Goods moved within one site move nothing.
  if (giver && *giver == receiving) return true;
  if (!HoldRows(code, receiving, giver.value_or(""))) return false;
  QTASEDE& t = *t_;
  std::vector<Row> rows = ReadRows(t);
  const std::string itemCode = rt::PadR(rt::RTrim(code), kCodeWidth);
  Writer w(t, itemCode);
  bool ok = true;
  if (rows.empty()) {
    // An untracked item loaded or unloaded at the main site stays untracked.
    if (receiving.empty() && !giver) return true;
    // All of an untracked item's stock lies at the main site (with what a
    // give-back booked ahead of the total). The seed is no movement: work
    // that notes its writes to undo them never sees it, and the undo of
    // its movements leaves the item untracked again or the seed to those
    // who moved the item since.
    const double stock = ItemStock(code) + ahead_[rt::RTrim(code)];
    if (stock != 0) {
      const db::UnwatchedWrites unwatched;
      ok = w.Append("", stock, true);
    }
    ScopeItem(t, code);
    rows = ReadRows(t);
  }
  if (ok) {
    const Row* r = Find(rows, receiving);
    ok = r != nullptr ? w.Set(*r, r->qty + qty) : w.Append(receiving, qty, false);
  }
  // The giving site gives what the receiving one took, whether it held it
  // or not: the quantity moves, the item's total stays.
  if (ok && giver) {
    const Row* g = Find(rows, *giver);
    ok = g != nullptr ? w.Set(*g, g->qty - qty) : w.Append(*giver, -qty, true);
  }
  if (ok) {
    ScopeItem(t, code);
    rows = ReadRows(t);
    if (rows.size() == 1 && rows.front().site.empty()) ok = w.Remove(rows.front());
  }
  return ok;
}

bool QTA4SEDE(std::string_view code, double qty, std::string_view site, std::string_view giving) {
  SiteBatch batch;
  return batch.Move(code, qty, site, giving);
}

}  // namespace warehouse
