// Observers of a table cursor: windows and browsers attached to a DbServer
// learn of its movements and changes through these notifications.
//
// Suspend/Reset nest: notifications are dropped while the suspension count is
// above zero (the caller sends one "whole file changed" after bulk work).
#ifndef ZUBO_PLATFORM_DB_NOTIFY_H_
#define ZUBO_PLATFORM_DB_NOTIFY_H_

#include <functional>
#include <utility>
#include <vector>

namespace db {

enum class NotifyKind {
  kRecordMoved,      // the current record changed (Skip, GoTo, Seek ...)
  kGoTop,
  kGoBottom,
  kAppend,
  kDelete,
  kRecall,
  kFieldChanged,     // Notification::field holds the 0-based field index
  kFileChanged,      // whole file changed: redraw everything ("notice 3")
  kRelationChanged,  // relations were set or cleared
  kClose,
};

struct Notification {
  NotifyKind kind;
  int field = -1;
};

using Observer = std::function<void(const Notification&)>;

class Notifier {
 public:
  // Returns an id for Detach; ids are never reused by one Notifier.
  int Attach(Observer observer);
  void Detach(int id);

  void Suspend() { ++suspended_; }
  // Ends one Suspend; extra calls are harmless.
  void Reset() {
    if (suspended_ > 0) --suspended_;
  }
  bool Suspended() const { return suspended_ > 0; }

  // Calls every observer unless suspended. An observer may detach itself or
  // attach others while being called.
  void Send(const Notification& n);

 private:
  std::vector<std::pair<int, Observer>> observers_;
  int nextId_ = 1;
  int suspended_ = 0;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_NOTIFY_H_
