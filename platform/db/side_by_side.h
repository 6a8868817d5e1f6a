// SideBySide: runs independent jobs of a bulk index operation (key
// computation, sorts, tree layout) on several threads, when they are worth it.
#ifndef ZUBO_PLATFORM_DB_SIDE_BY_SIDE_H_
#define ZUBO_PLATFORM_DB_SIDE_BY_SIDE_H_

#include <cstddef>
#include <functional>

namespace db {

// Below this many items of work (entries of every tag together) the jobs run
// one after the other on the caller's thread: starting threads, their fresh
// memory and waiting for the last of them on a busy machine cost more than
// they save (a 10,000-record table with 7 tags was rebuilt faster alone).
inline constexpr size_t kSideBySideItems = 250000;

// Runs job(0) .. job(jobs - 1), side by side on up to as many threads as the
// machine has cores when `items` (the work of all jobs together) reaches
// kSideBySideItems, else one after the other. The jobs must share nothing
// they change. A thread that cannot be started leaves its share to the
// others.
void SideBySide(size_t jobs, size_t items, const std::function<void(size_t)>& job);

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_SIDE_BY_SIDE_H_
