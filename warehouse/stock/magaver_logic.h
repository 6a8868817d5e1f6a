// The physical inventory check of one site, without its window: starting or
// resuming a count in GIACM, booking counted quantities (SALVARIGA), the
// selection of the four tabs, and the stock adjustment that ends the count
// (WRITE).
//
// Contract:
// - A new count (GIACM empty) recomputes the stock and loads one row per
//   item that is neither a service nor a complex item, with its book stock
//   at the main site as the per-site bookkeeping reads it: an item without
//   site rows holds all its GIACENZA there.
// - The adjustment takes every lock it needs before it writes anything (the
//   item records, their site rows, the GIACM rows) and a protocol number;
//   without the number nothing is written. Items missing from ITEMS or held
//   by another workstation are skipped and named to the user. Each applied
//   row is marked in the same pass (its book stock becomes its count), so a
//   count that could not be emptied afterwards is never applied twice. The
//   stock value moves with the stock at the item's average cost, as the
//   adjustment's line counts in the stock recomputation. The
//   site row is set through the per-site bookkeeping, which keeps its rules
//   (a 0 row removed, an untracked item seeded): the site's stock becomes the
//   count and the item's total moves by the difference from the site's
//   stock at that moment. A closing message lists what changed.
#ifndef ZUBO_WAREHOUSE_STOCK_MAGAVER_LOGIC_H_
#define ZUBO_WAREHOUSE_STOCK_MAGAVER_LOGIC_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/core/picker.h"
#include "platform/rt/date.h"

namespace data {
class PROGWIN;
}
namespace items {
class ITEMS;
}

namespace warehouse {

class GIACM;

enum class CheckTab { kAll, kDifferent, kCounted, kUncounted };
// "IGNORA", "INSERIMENTO MANUALE", "INSERIMENTO AUTOMATICO".
enum class UnknownCodes { kIgnore = 0, kManual = 1, kAutomatic = 2 };

// The filter text of a tab ("" for "Tutti").
std::string TabFilter(CheckTab tab);
// The caption of a tab and the selection caption of its report.
std::string TabCaption(CheckTab tab);
std::string SelectionCaption(CheckTab tab);

// The exchange file (kind "G") of the counted rows (RIL above 0), written
// into the export folder for the data-exchange system; its path, "" (the
// user told) when nothing is counted or the file could not be written.
std::string WriteCountsFile();

class InventoryCheck : public items::ItemReceiver {
 public:
  explicit InventoryCheck(GIACM& rows);

  struct Opening {
    bool resumed = false;
    rt::Date date;     // the date of the resumed count's first row
    std::string site;  // its site (trimmed)
  };
  // Starts a new count (recomputation and load) or resumes the pending one.
  // `recompute` runs the stock recomputation of the working year.
  Opening Open(const rt::Date& today, const std::function<void()>& recompute, data::PROGWIN* progress = nullptr);

  CheckTab Tab() const { return tab_; }
  void SelectTab(CheckTab tab);
  const std::string& Site() const { return site_; }
  // The site whose book the count is checked against: every row takes its
  // book stock there. False, told, when some row could not be refreshed.
  bool SetSite(std::string site);
  // The item's total stock over all sites (0 when missing).
  double ItemTotal(std::string_view code) const;
  void SetUnknownCodes(UnknownCodes mode) { unknown_ = mode; }
  UnknownCodes Unknown() const { return unknown_; }
  // The quick item dialog for a code no item has (manual creation); it books
  // the new item through SALVARIGA.
  void SetNewItemDialog(std::function<void(const std::string& code, double qty)> dialog) {
    newItem_ = std::move(dialog);
  }

  // Books `qty` more of the item `code` (normalised); always true.
  bool SALVARIGA(std::string_view code, double qty);
  // The same for the item the table stands on (pickers, item creation).
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;
  bool SALVARIGA(items::ITEMS& item, double qty);
  // True while a code is being booked or an unknown code handled.
  bool Busy() const { return busy_; }

  // The code field: the normalised code to book for the field's text, when
  // it is complete (as a scanner types it) or when the field is left.
  std::optional<std::string> CodeToBook(std::string_view text, bool leaving) const;

  struct WriteOutcome {
    bool written = false;
    std::string protocol;
    std::vector<std::string> skipped;  // items not adjusted (missing or held)
  };
  // The stock adjustment of the rows the tab shows. Asks on "Tutti".
  WriteOutcome WRITE(const rt::Date& today, data::PROGWIN* progress = nullptr);

  // Empties GIACM (exclusive use); false, with a message, when another
  // workstation holds it. The caller's own GIACM must be closed first.
  static bool Clear();

 private:
  bool Book(items::ITEMS& item, double qty);
  double BookStock(const items::ITEMS& item) const;

  GIACM& rows_;
  CheckTab tab_ = CheckTab::kAll;
  std::string site_;
  UnknownCodes unknown_ = UnknownCodes::kManual;
  std::function<void(const std::string&, double)> newItem_;
  bool busy_ = false;
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_MAGAVER_LOGIC_H_
