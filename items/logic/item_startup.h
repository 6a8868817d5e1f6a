// What the items give the program's start-up and maintenance: the check of
// the item-code length against counter 7, and the last item code from which
// the counter rebuild resets counter 7, and the widening of the stored item
// codes from 12 to 13 characters.
#ifndef ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_
#define ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_

#include <string>
#include <vector>

namespace items {

// A configured item-code length above the stored 20 characters is capped
// (and the user warned); when the width of counter 7 differs from the code
// length, the user is asked and, on yes, the counter takes the new width.
// From 12 to 13 the administrator is then asked whether the stored codes
// are widened too (TESTARTCOD).
void CheckItemCodeLength();

// One field of a table that holds item codes.
struct ItemCodeField {
  const char* table;
  const char* field;
};

// Every field of the working year's tables that holds an item code (the
// print and work tables, rebuilt at each use, are not among them).
const std::vector<ItemCodeField>& ItemCodeFields();

// The code of 13 characters for a stored 12-character code: 12 characters
// once trimmed get their EAN-13 check digit, a shorter code is right-aligned
// in 13; an empty or longer code is returned as given.
std::string WidenedItemCode(const std::string& code);

struct WidenReport {
  int changed = 0;
  std::vector<std::string> refused;  // "table record" of the records held elsewhere
};

// Rewrites every item code of ItemCodeFields() by WidenedItemCode, each
// record under its lock (1 s); `folder` the year folder with "/" (empty:
// the working year). Records held elsewhere are left and named.
WidenReport TESTARTCOD(const std::string& folder = {});

// LCOIT as the counter rebuild stores it: the last code of the run, within
// the counter's 15 characters.
std::string LastItemCodeForCounter(bool report);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_
