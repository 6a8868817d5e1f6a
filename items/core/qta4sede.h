// Stock per site: how much of an item lies at a site (TESTQ4SEDE) and the
// movement of a signed quantity into a site, optionally out of another one
// (QTA4SEDE). Every stock movement of documents and counter sales books its
// per-site effect here, before it changes the item's GIACENZA.
//
// Contract:
// - Site names are compared without trailing blanks; the blank name is the
//   main site and finds only the main site's row.
// - Recording is lazy: an item without rows is untracked and all its stock
//   (GIACENZA) is at the main site. The first movement at another site seeds
//   the main site's row from GIACENZA; a changed row reaching 0 (at the
//   field's three decimals) is deleted, and so is a main-site row left alone,
//   so the item returns to untracked. The seed is no movement: a watcher of
//   writes (platform/db/write_watch.h) never sees it.
// - QTA4SEDE locks every row of the item (5 s retry each) before it reads
//   them and keeps the locks until its last write, so two workstations never
//   lose each other's update. Seeding an untracked item takes the table's
//   file lock (5 s retry) and reads again under it, so two workstations
//   seeding the same item at once leave one set of rows. When a row cannot be locked or the table
//   cannot be opened, nothing is changed and the result is false (also when
//   the engine refuses a write). Neither operation shows a message of its
//   own (the open check reports a missing table): the caller tells the user.
// - A transfer moves the quantity from its giving site to its receiving
//   site, the main site included, and the item's total stays: the giving
//   site loses it whether it held it or not (a missing row is appended,
//   negative), as the stock recomputation rebuilds it from the journal. An
//   untracked item is first seeded with all its stock at the main site.
#ifndef ZUBO_ITEMS_CORE_QTA4SEDE_H_
#define ZUBO_ITEMS_CORE_QTA4SEDE_H_

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace warehouse {

struct SiteStock {
  // True when the item is untracked and the site asked is the main one: the
  // caller takes the item's GIACENZA as the site's stock.
  bool untracked = false;
  // The quantity at the site (0 when untracked, or when the site has no row).
  double qty = 0;
};

// The main site is the blank row, whether a movement names it blank or by
// the name the preferences give it ([MSede] SedeP): the till, which sells
// from the main site, and a document at the named main site book the same
// stock. SiteKey is the row's name of a site, SiteShown the name a report
// shows for a row (the main site's name for the blank row).
std::string SiteKey(std::string_view site);
std::string SiteShown(std::string_view key);

// The main site named `now` where it was named `before` (either blank:
// unnamed), every site keeping its stock: the main row of each item takes
// the old name, and the rows of the site now named become the main rows,
// each joining a row already there. Every row that changes is locked, as a
// stock movement locks it (5 s retry each), before anything is written;
// false when one is refused (nothing changed) or a write failed.
bool RenameMainSite(std::string_view before, std::string_view now);

class QTASEDE;

// RenameMainSite in two steps, for a caller that changes other tables in
// the same step: Lock holds every row that changes (false when one is
// refused: nothing is held), Apply writes them (false when a write failed).
// The locks go when the object ends.
class MainSiteRows {
 public:
  MainSiteRows(std::string_view before, std::string_view now);
  ~MainSiteRows();
  MainSiteRows(const MainSiteRows&) = delete;
  MainSiteRows& operator=(const MainSiteRows&) = delete;

  bool Lock();
  bool Apply();

 private:
  std::string old_;
  std::string new_;
  std::unique_ptr<QTASEDE> t_;
  std::set<std::string> codes_;
};

SiteStock TESTQ4SEDE(std::string_view code, std::string_view site);

// Adds `qty` (signed) at `site` and, when `giving` is not blank, takes it from
// `giving` (a transfer; a blank `giving` is none).
bool QTA4SEDE(std::string_view code, double qty, std::string_view site, std::string_view giving = {});

// Several movements booked as one: Lock takes, before anything is written,
// what a movement of the item at `site` needs (its rows; the file lock when
// it would seed an untracked item, or when it is the item's second movement
// at a site other than the main one), so a caller that locks every movement
// first either books them all or changes nothing. Move books one movement
// as QTA4SEDE does, locking first whatever it still lacks. Every lock is
// held until the object ends.
class SiteBatch {
 public:
  SiteBatch();
  ~SiteBatch();
  SiteBatch(const SiteBatch&) = delete;
  SiteBatch& operator=(const SiteBatch&) = delete;

  // `giving`: the other site of a transfer, when it is not the main one.
  bool Lock(std::string_view code, std::string_view site, std::string_view giving = {});
  // The table's file lock (5 s retry), for a caller whose movements of one
  // item may empty its rows and then seed them again: the seed needs the
  // file lock, and taking it only then could be refused half way.
  bool LockTable();
  bool Move(std::string_view code, double qty, std::string_view site, std::string_view giving = {});
  // A transfer from `from` to `to`, either of which may be the main site.
  bool Transfer(std::string_view code, double qty, std::string_view to, std::string_view from);
  // A movement given back ahead of the item's total, which its caller puts
  // back after the batch's movements: what the batch gave back of the item
  // counts in the stock a seed puts at the main site.
  bool GiveBack(std::string_view code, double qty, std::string_view site);

 private:
  bool HoldRows(std::string_view code, std::string_view site, std::string_view giving);
  bool Book(std::string_view code, double qty, std::string_view site, const std::optional<std::string>& giver);

  std::unique_ptr<QTASEDE> t_;
  bool fileLocked_ = false;
  std::map<std::string, int> movements_;  // per item, the movements at other sites locked for
  std::map<std::string, double> ahead_;   // per item, what GiveBack booked
};

}  // namespace warehouse

#endif  // ZUBO_ITEMS_CORE_QTA4SEDE_H_
