#include "platform/db/notify.h"

#include <algorithm>

namespace db {

int Notifier::Attach(Observer observer) {
  const int id = nextId_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void Notifier::Detach(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void Notifier::Send(const Notification& n) {
  if (Suspended() || observers_.empty()) return;
  // A copy: observers may change the list while they run.
  const auto observers = observers_;
  for (const auto& [id, fn] : observers) {
    const bool stillAttached = std::any_of(observers_.begin(), observers_.end(),
                                           [id = id](const auto& o) { return o.first == id; });
    if (stillAttached && fn) fn(n);
  }
}

}  // namespace db
