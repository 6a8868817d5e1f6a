#include "data/progwin.h"

#include <algorithm>

namespace data {

void PROGWIN::ProcessEvents() const {
  if (view_) view_(*this);
}

void PROGSET(PROGWIN& window, int unit, int maximum) {
  window.unit_ = unit;
  window.minimum_ = 1;
  window.maximum_ = std::max(maximum, 1);
  // An empty range shows an empty bar rather than a full one.
  window.position_ = maximum < 1 ? 0 : 1;
}

bool PROGMOV(PROGWIN& window, int steps) {
  if (steps > 0) window.position_ = std::min(window.maximum_, window.position_ + steps);
  return true;
}

}  // namespace data
