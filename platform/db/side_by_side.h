// Work of an index build split over the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

namespace db {

// Runs job(0) .. job(jobs - 1). When the jobs together handle at least
// kSideBySideItems items (`items`: keys, records, entries) they run side by
// side on up to as many threads as the machine has cores; below that, one
// after the other on the calling thread, since starting and ending a thread
// costs more than the work of a small table. The jobs must share nothing
// they change. A thread that cannot be started leaves its share to the
// others.
inline constexpr size_t kSideBySideItems = 16384;
void SideBySide(size_t jobs, size_t items, const std::function<void(size_t)>& job);

}  // namespace db
