/*
 * Keeps one pair of watchers per thread; each setter swaps in the new one and hands back the old,
 * so callers can restore it.
 */
#include "platform/db/write_watch.h"

#include <utility>

namespace db {
namespace {

thread_local WriteWatcher watcher;
thread_local WrittenWatcher written;

}  // namespace

WriteWatcher SetWriteWatcher(WriteWatcher w) { return std::exchange(watcher, std::move(w)); }

const WriteWatcher& CurrentWriteWatcher() { return watcher; }

WrittenWatcher SetWrittenWatcher(WrittenWatcher w) { return std::exchange(written, std::move(w)); }

const WrittenWatcher& CurrentWrittenWatcher() { return written; }

}  // namespace db
