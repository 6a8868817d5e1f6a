#include "shell/guses.h"

#include "base/globals.h"
#include "data/strufilapp.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "shell/shell_tables.h"

namespace shell {

namespace guses_detail {

const data::TableDef& Def() { return *data::FindTable("GUSES"); }

std::string Text(const db::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? rt::AllTrim(*s) : std::string();
}

bool Open(db::DbServer& table, bool readOnly) {
  return table.OpenIn(Glob().dataFolder, Def().file, true, readOnly);
}

// Deletes this workstation's rows; false when one could not be deleted.
bool DeleteMine(db::DbServer& table, const std::string& me) {
  bool ok = true;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (Text(table.FieldGet("NETN")) != me) continue;
    ok = table.Delete() && table.Commit() && ok;
    table.Unlock();
  }
  return ok;
}

}  // namespace guses_detail

bool EnsureSessionTable(const std::string& dataFolder, std::string* error) {
  return EnsureTable(guses_detail::Def(), dataFolder, error);
}

bool GEGUSE(bool registerSession) {
  using namespace guses_detail;
  db::DbServer table;
  if (!Open(table, false)) return false;
  const std::string me = rt::AllTrim(Glob().networkName);
  if (!DeleteMine(table, me)) return false;
  if (!registerSession) return true;
  const bool ok = table.Append() && table.FieldPut("NETN", me) &&
                  table.FieldPut("OPERATORE", Glob().operatorName) &&
                  table.FieldPut("DATA", rt::Date::Today()) && table.FieldPut("ORA", rt::TimeNow()) &&
                  table.Commit();
  table.Unlock();
  return ok;
}

bool SessionRegistered() {
  using namespace guses_detail;
  db::DbServer table;
  if (!Open(table, true)) return true;
  const std::string me = rt::AllTrim(Glob().networkName);
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (Text(table.FieldGet("NETN")) == me) return true;
  }
  return false;
}

std::vector<SessionRow> Sessions(const std::string& dataFolder) {
  using namespace guses_detail;
  std::vector<SessionRow> rows;
  db::DbServer table;
  if (!table.OpenIn(dataFolder, Def().file, true, true)) return rows;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    const db::Value date = table.FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&date);
    rows.push_back({Text(table.FieldGet("NETN")), Text(table.FieldGet("OPERATORE")),
                    d != nullptr ? rt::DTOC(*d) : std::string(), Text(table.FieldGet("ORA"))});
  }
  return rows;
}

}  // namespace shell
