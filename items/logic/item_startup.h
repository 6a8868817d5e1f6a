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
// of every year folder are widened too: only on yes, once every folder's
// conversion marker is written, does the counter take 13, and then the
// codes are converted (as TESTARTCOD does); on no both stay at 12, the run
// works with codes of 12 and the next start asks again. Another user is
// told that the administrator must start the program, the counter is left,
// and the run keeps working with codes of 12 (as they are stored). First of all, what an
// earlier conversion left is finished; last, once the counter is at 13, the
// lines of this workstation's open sales that still name an item by its old
// code are given its new one.
void CheckItemCodeLength();

// The code of 13 characters for a stored 12-character code: 12 characters
// once trimmed get their EAN-13 check digit, a shorter code is right-aligned
// in 13; an empty or longer code is returned as given.
std::string WidenedItemCode(const std::string& code);

struct WidenReport {
  int changed = 0;
  // "TABLE recno" of the records held elsewhere, "TABLE" of a table that
  // could not be opened or that another workstation held whole.
  std::vector<std::string> refused;
  // Tables whose fields are still narrower than 13: converted once the
  // structure upgrade of their year has widened them.
  std::vector<std::string> waiting;
  bool markerFailed = false;  // what is left could not be recorded
};

// Rewrites every stored item code of the year folder `folder` (with "/";
// empty: the working year) by WidenedItemCode, the fields the dictionary's
// item-code list names, each record under its lock: a table's first refused
// record is waited for (1 s), the others are tried once, and a table held
// whole elsewhere (a file lock) is left whole. What could not be converted is
// kept in a marker file of the folder until a later FinishItemCodeConversion
// converts it; nothing is converted twice.
WidenReport TESTARTCOD(const std::string& folder = {});

// Whether the folder's conversion left something to do.
bool ItemCodeConversionPending(const std::string& folder = {});

// Converts what an earlier conversion left in `folder`; nothing when none.
WidenReport FinishItemCodeConversion(const std::string& folder = {});

// LCOIT as the counter rebuild stores it: the last code of the run, within
// the counter's 15 characters.
std::string LastItemCodeForCounter(bool report);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_
