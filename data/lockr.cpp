#include "data/lockr.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "data/lock_notes.h"
#include "data/retry_clock.h"
#include "data/status_text.h"
#include "platform/rt/text.h"

namespace data {
namespace lockr_internal {

constexpr unsigned kDefaultSeconds = 5;

int Limit(unsigned timeoutSeconds) {
  return static_cast<int>(timeoutSeconds == 0 ? kDefaultSeconds : timeoutSeconds);
}

std::set<uint32_t> Minus(const std::set<uint32_t>& a, const std::set<uint32_t>& b) {
  std::set<uint32_t> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
  return out;
}

// Brings the notes in line with what the table holds now. The LOCK table's
// own locks are never noted.
void Note(const db::DbServer& table, const std::set<uint32_t>& before) {
  const std::string file = LockNoteFile(table.Path());
  if (file == "lock.tdz") return;
  const std::set<uint32_t>& after = table.Locks();
  UpdateLockNotes(file, Minus(after, before), Minus(before, after));
}

}  // namespace lockr_internal

bool LOCKR(db::DbServer& table, unsigned timeoutSeconds) {
  const std::set<uint32_t> before = table.Locks();
  const bool ok = RetryFor(lockr_internal::Limit(timeoutSeconds), [&table] { return table.RLock(); });
  lockr_internal::Note(table, before);
  return ok;
}

bool LOCKRR(db::DbServer& table, unsigned timeoutSeconds, uint32_t recno) {
  if (recno == 0) recno = table.RecNo();
  const std::set<uint32_t> before = table.Locks();
  const bool ok =
      RetryFor(lockr_internal::Limit(timeoutSeconds), [&table, recno] { return table.RLock(recno); });
  lockr_internal::Note(table, before);
  return ok;
}

bool LOCKRS(db::DbServer& table, const std::vector<uint32_t>& recnos, unsigned timeoutSeconds) {
  const std::set<uint32_t> before = table.Locks();
  const int limit = lockr_internal::Limit(timeoutSeconds);
  bool ok = true;
  for (auto r = recnos.begin(); ok && r != recnos.end(); ++r) {
    const uint32_t recno = *r;
    ok = RetryFor(limit, [&table, recno] { return table.RLock(recno); });
  }
  if (!ok) table.Unlock();
  lockr_internal::Note(table, before);
  return ok;
}

bool LOCKMR(db::DbServer& table, unsigned timeoutSeconds) { return LOCKMR(table, timeoutSeconds, {}); }

bool LOCKMR(db::DbServer& table, unsigned timeoutSeconds, const std::function<bool(uint32_t locked)>& goOn) {
  const std::set<uint32_t> before = table.Locks();
  const int limit = lockr_internal::Limit(timeoutSeconds);
  bool ok = true;
  uint32_t locked = 0;
  table.GoTop();
  while (!table.Eof() && ok) {
    const uint32_t recno = table.RecNo();
    ok = RetryFor(limit, [&table, recno] { return table.RLock(recno); });
    if (ok && goOn) ok = goOn(++locked);
    // A pending change that cannot be written keeps the cursor where it is.
    if (!table.Skip(1) && !table.Eof()) ok = false;
  }
  table.GoBottom();
  if (!ok) table.Unlock();
  lockr_internal::Note(table, before);
  return ok;
}

bool UNLOCKR(db::DbServer& table) {
  const std::set<uint32_t> before = table.Locks();
  const bool written = table.Unlock();
  lockr_internal::Note(table, before);
  return written;
}

std::string UnlockFailureText(const db::DbServer& table) {
  return "Errore nella scrittura dell'archivio " + std::filesystem::path(table.Path()).filename().string() + ":\r" +
         StatusText(table.Status());
}

std::optional<std::string> LockHolder(std::string_view fileName, uint32_t recno) {
  return NotedHolder(LockNoteFile(fileName), recno);
}

namespace lockr_internal {

// The windows' names of the tables of this process that have one.
struct HolderNames {
  std::mutex mutex;
  std::map<const db::DbServer*, std::string> names;
};

HolderNames& NamesOfProcess() {
  static HolderNames names;
  return names;
}

std::string WindowOf(const db::DbServer& holder) {
  HolderNames& n = NamesOfProcess();
  const std::lock_guard<std::mutex> hold(n.mutex);
  const auto at = n.names.find(&holder);
  return at == n.names.end() ? std::string() : at->second;
}

// `text` with its "held by another operator" put as `holder`; or, when it
// says no such thing, `holder` said after it.
std::string Said(std::string text, const std::string& holder) {
  for (const std::string_view other : {"da un altro operatore", "da un altro utente"}) {
    const size_t at = text.find(other);
    if (at != std::string::npos) return text.replace(at, other.size(), holder);
  }
  return text;
}

}  // namespace lockr_internal

std::string InUseMessage(std::string_view message, const db::DbServer& table, uint32_t recno) {
  if (recno == 0) recno = table.RecNo();
  const db::DbServer* here = table.HolderInThisProcess(recno);
  if (const std::string window = here != nullptr ? lockr_internal::WindowOf(*here) : ""; !window.empty()) {
    const std::string where = "in un'altra finestra di questo programma";
    std::string text = lockr_internal::Said(std::string(message), where + " (\"" + window + "\")");
    if (text == message) text += "\rÈ aperto " + where + ": " + window;
    return text;
  }
  const std::optional<std::string> holder = LockHolder(table.Path(), recno);
  if (!holder || rt::AllTrim(*holder).empty()) return std::string(message);
  return lockr_internal::Said(std::string(message), "dall'operatore " + rt::Upper(rt::AllTrim(*holder)));
}

LockHolderName::~LockHolderName() {
  if (table_ == nullptr) return;
  lockr_internal::HolderNames& n = lockr_internal::NamesOfProcess();
  const std::lock_guard<std::mutex> hold(n.mutex);
  n.names.erase(table_);
}

void LockHolderName::Name(const db::DbServer& table, std::string caption) {
  lockr_internal::HolderNames& n = lockr_internal::NamesOfProcess();
  const std::lock_guard<std::mutex> hold(n.mutex);
  if (table_ != nullptr && table_ != &table) n.names.erase(table_);
  table_ = &table;
  n.names[table_] = rt::AllTrim(caption);
}

}  // namespace data
