#include "platform/db/write_watch.h"

#include <utility>

namespace db {
namespace {

thread_local WriteWatcher watcher;

}  // namespace

WriteWatcher SetWriteWatcher(WriteWatcher w) { return std::exchange(watcher, std::move(w)); }

const WriteWatcher& CurrentWriteWatcher() { return watcher; }

}  // namespace db
