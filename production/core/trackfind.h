// The lot code search (the dialog TRACKFIND without its widgets): the
// document lines that carry a code, one business year per step, from the
// working year backwards, item by item.
//
// Contract:
// - Protocols start again every year, so a code row is matched only with
//   the line of the year it was entered in: each examined year's lot codes,
//   lines and headers are read in that year's own folder (lines and headers
//   opened once per dialog), and only the rows of the examined year's own
//   lines count (plant::LotRowsOf). A new year gives the carried documents'
//   code rows their new line keys and its own year, so those count in the
//   new year too. Nothing here changes the program-wide year folder or the
//   tables' folders.
// - A step finds the rows whose code begins with the searched code through
//   a seek on the code's tag (no scan of the table).
// - A step whose year gives no row tells the user so, and which year the
//   next step examines when there is one.
// - Changing the code starts again at the working year with empty lists.
//   After the "no earlier year" warning the next step starts the walk anew
//   from the working year, and the rows found so far are emptied first, so
//   each line is listed once.
#ifndef ZUBO_PRODUCTION_CORE_TRACKFIND_H_
#define ZUBO_PRODUCTION_CORE_TRACKFIND_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/datatable.h"
#include "plant/tcode.h"
#include "platform/rt/date.h"

namespace production {

// One document line found.
struct FoundLot {
  rt::Date date;         // the document's DATAPROT
  std::string movement;  // MovementText
  std::string name;      // the document's NOME
  double quantity = 0;   // the line's QTA
  std::string code;      // the line's CODICE as stored
  std::string description;
};

// "VENDITA Fattura n° 15 del 03/05/22": the kind of a document and its
// number and date.
std::string MovementText(std::string_view causale, std::string_view dcausal, std::string_view numdoc,
                         const rt::Date& datadoc);

class TrackfindLogic {
 public:
  enum class Step { kNothing, kNoEarlierYear, kSearched };

  // `years`: the four-digit year folders the data folder holds.
  TrackfindLogic(std::string dataFolder, std::string workingYear, std::vector<std::string> years);

  bool IsOpen() const { return codes_.IsOpen(); }
  // One search step for `typed` (FIND).
  Step FIND(std::string_view typed);
  int YearToExamine() const { return year_; }
  const std::string& Caption() const { return caption_; }
  const std::vector<FoundLot>& Found() const { return found_; }
  // The items found, in order of first appearance: {"[code] description", code}.
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }
  const std::string& CurrentItem() const { return current_; }
  // The item box showed `text` (LISTBOXSELECT); true when the item changed.
  bool ChooseItem(std::string_view text);
  // The rows of the current item (NEWLIST).
  std::vector<FoundLot> Shown() const;

 private:
  struct YearTables {
    std::unique_ptr<data::DataTable> lines;
    std::unique_ptr<data::DataTable> headers;
  };
  // The lines and headers of `year`, opened in its folder; null when they
  // cannot be opened (told).
  YearTables* TablesOf(int year);
  void Examine(int year);

  std::string dataFolder_;
  int workingYear_;
  std::vector<std::string> years_;
  plant::TCODE codes_;
  std::string searched_;
  int year_;
  bool restart_ = false;
  std::string caption_ = "Ricerca oggetti";
  std::vector<FoundLot> found_;
  std::vector<std::pair<std::string, std::string>> items_;
  std::string current_;
  std::map<int, YearTables> tables_;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_TRACKFIND_H_
