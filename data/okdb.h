// The post-open checks of the table classes: OKDB for a table without index
// orders, OKINDX for one with orders. Each waits up to five seconds for a
// table that is slow to become usable and otherwise tells the user that the
// file (or its index) is corrupt or missing, unless lQuietCheck silences
// them while the table services open tables in bulk.
//
// Besides the box, each returns whether the check passed, so that a caller
// that needs the table can test it instead of finding out later.
#ifndef ZUBO_DATA_OKDB_H_
#define ZUBO_DATA_OKDB_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace data {

// True while a bulk table operation runs (the structure upgrade, the index
// rebuild); the open checks then show nothing and OKINDX does not try.
extern bool lQuietCheck;

// Sets lQuietCheck for its lifetime and puts the previous value back.
class QuietCheckScope {
 public:
  QuietCheckScope() : previous_(lQuietCheck) { lQuietCheck = true; }
  ~QuietCheckScope() { lQuietCheck = previous_; }
  QuietCheckScope(const QuietCheckScope&) = delete;
  QuietCheckScope& operator=(const QuietCheckScope&) = delete;

 private:
  bool previous_;
};

// The name the boxes show: the file name without its last four characters,
// in upper case ("npro.tdz" -> "NPRO").
std::string CheckedName(std::string_view fileName);

// Re-reads the table's status for up to 5 s; never reopens the table. On
// failure shows "Il file NAME sembra corrotto o mancante !..." unless
// lQuietCheck is set. True when the table is usable.
bool OKDB(db::DbServer& table, std::string_view fileName);

// With lQuietCheck set does nothing and returns false (nothing was
// checked). Otherwise selects `tag` (retried for up to 5 s) and goes top; on
// failure shows "Il file indice NAME sembra corrotto o mancante !...". An
// index the engine found damaged shows the box at once.
bool OKINDX(db::DbServer& table, std::string_view fileName, std::string_view tag);

}  // namespace data

#endif  // ZUBO_DATA_OKDB_H_
