// Locks of a whole year's TODO file that serialise one kind of work between
// workstations without touching any record: each is the lock byte of a
// record number no table reaches, held on a descriptor of its own. It
// conflicts with the same lock taken elsewhere and with a whole-file lock
// (maintenance), and with no record lock, so an entry open in an editor
// never blocks it.
#ifndef ZUBO_DUEDATES_CORE_TODO_LOCK_H_
#define ZUBO_DUEDATES_CORE_TODO_LOCK_H_

#include <cstdint>
#include <functional>
#include <string>

namespace duedates {

enum class TodoLock : uint32_t {
  kReference = 0xFFFFFFF0u,  // drawing an items reference
  kInstalments = 0xFFFFFFF1u,  // scanning and writing a document's due dates
};

class TodoFileLock {
 public:
  // Tries for up to `seconds` (the retry clock's rule); `waiting`, when
  // given, runs after each attempt that found the lock taken.
  TodoFileLock(const std::string& todoPath, TodoLock which, int seconds = 5,
               const std::function<void()>& waiting = {});
  ~TodoFileLock();
  TodoFileLock(const TodoFileLock&) = delete;
  TodoFileLock& operator=(const TodoFileLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  uint32_t byte_;
  bool held_ = false;
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_TODO_LOCK_H_
