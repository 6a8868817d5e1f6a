#include "data/progwin.h"

#include <algorithm>

namespace data {
namespace progwin_internal {

ProgressPresenter& Presenter() {
  static ProgressPresenter presenter;
  return presenter;
}

}  // namespace progwin_internal

void SetProgressPresenter(ProgressPresenter presenter) { progwin_internal::Presenter() = std::move(presenter); }

PROGWIN::~PROGWIN() { Destroy(); }

void PROGWIN::Show() {
  if (shown_ == nullptr && progwin_internal::Presenter()) shown_ = progwin_internal::Presenter()(*this);
}

void PROGWIN::Destroy() {
  // The window detaches itself (SetView) while this object is still whole.
  shown_.reset();
}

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
