// What the items give the program's start-up and maintenance: the check of
// the item-code length against counter 7, and the last item code from which
// the counter rebuild resets counter 7.
#ifndef ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_
#define ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_

#include <string>

namespace items {

// A configured item-code length above the stored 20 characters is capped
// (and the user warned); when the width of counter 7 differs from the code
// length, the user is asked and, on yes, the counter takes the new width.
void CheckItemCodeLength();

// LCOIT as the counter rebuild stores it: the last code of the run, within
// the counter's 15 characters.
std::string LastItemCodeForCounter(bool report);

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_STARTUP_H_
