// The main site renamed with the current year's history: the stock rows
// move (RenameMainSite), and the documents, transfers and opening rows that
// name the main site with a blank take the old name, those naming the new
// main site a blank, so that the stock recomputation and the reversal of a
// deleted document find each quantity where the rows now hold it.
//
// Contract:
// - Before anything is written every changed stock row is locked (5 s retry
//   each) and the document headers and the opening rows are held by their
//   file locks (5 s retry each): false when one is refused, nothing changed.
// - Till sales carry no site: they stay counted at the main site whatever
//   its name.
// - A write the engine refuses part way is told in a box saying what stands;
//   the result is then true, since some of the stock already moved.
// - Naming a main site that had no name changes no history: its blank rows
//   and the rows of the name are both the main site's.
// - `whileHeld` (storing the new name where every workstation reads it)
//   runs once everything is held and before anything is written; false
//   from it changes nothing and gives false.
#ifndef ZUBO_WAREHOUSE_STOCK_MAIN_SITE_H_
#define ZUBO_WAREHOUSE_STOCK_MAIN_SITE_H_

#include <functional>
#include <string_view>

namespace warehouse {

bool RenameMainSiteWithHistory(std::string_view before, std::string_view now,
                               const std::function<bool()>& whileHeld = {});

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_MAIN_SITE_H_
