// Tables of a benchmark's data folder, made from the dictionary and filled
// in one go; any failure ends the benchmark naming it.
#ifndef ZUBO_BENCH_BENCH_TABLES_H_
#define ZUBO_BENCH_BENCH_TABLES_H_

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "platform/db/dbserver.h"

namespace bench {

[[noreturn]] inline void Die(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

// Creates the table, lets `fill` append its records, then builds its tags.
inline void MakeTable(const std::string& folder, const char* symbol, const std::function<void(db::DbServer&)>& fill) {
  const data::TableDef* def = data::FindTable(symbol);
  const data::TableDef* entries[] = {def};
  if (const std::string error = data::CREAMYDB(folder, entries, true, {}); !error.empty()) Die(error);
  db::DbServer t;
  if (!t.OpenIn(folder, def->file, false)) Die(t.Status().ToString());
  fill(t);
  if (!t.Commit()) Die(t.Status().ToString());
  for (const data::TagDef& tag : def->tags) {
    if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                        "", {}, 100000})) {
      Die(t.Status().ToString());
    }
  }
}

inline void Put(db::DbServer& t, const char* field, const db::Value& v) {
  if (!t.FieldPut(field, v)) Die(t.Status().ToString());
}

}  // namespace bench

#endif  // ZUBO_BENCH_BENCH_TABLES_H_
