#include "shell/guses.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

// A row's NETN: "host:pid". A row written before sessions named their
// process holds the host alone (pid 0).
struct Identity {
  std::string host;
  long process = 0;
};

Identity Parse(const std::string& netn) {
  const auto colon = netn.rfind(':');
  if (colon == std::string::npos) return {netn, 0};
  const std::string digits = netn.substr(colon + 1);
  // More digits than a process number has is no process number (a damaged
  // identity, read from a file).
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return {netn, 0};
  }
  return {netn.substr(0, colon), std::stol(digits)};
}

std::string Process() { return std::to_string(::getpid()); }

// The host part of this session's NETN, cut so that the process fits the field.
std::string Host() {
  constexpr std::size_t kWidth = 64;
  return rt::SubStr(rt::AllTrim(Glob().networkName), 1, static_cast<long>(kWidth - 1 - Process().size()));
}

std::string Mine() { return Host() + ":" + Process(); }

// A process of this host that still runs (a process of another user's
// answers EPERM and runs too).
bool Running(long process) { return process > 0 && (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM); }

// Deletes the rows `drop` picks; false when one could not be deleted.
template <typename Pick>
bool DeleteRows(db::DbServer& table, Pick drop) {
  bool ok = true;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (!drop(Text(table.FieldGet("NETN")))) continue;
    ok = table.Delete() && table.Commit() && ok;
    table.Unlock();
  }
  return ok;
}

// This session's row, and at a login also the rows that copies of the
// program on this host left behind when they stopped without logging out.
bool DeleteMine(db::DbServer& table, bool leftBehindToo) {
  const std::string me = Mine();
  const std::string host = Host();
  return DeleteRows(table, [&](const std::string& netn) {
    if (netn == me) return true;
    if (!leftBehindToo) return false;
    const Identity row = Parse(netn);
    return row.host == host && !Running(row.process);
  });
}

}  // namespace guses_detail

bool EnsureSessionTable(const std::string& dataFolder, std::string* error) {
  return EnsureTable(guses_detail::Def(), dataFolder, error);
}

bool GEGUSE(bool registerSession) {
  using namespace guses_detail;
  db::DbServer table;
  if (!Open(table, false)) return false;
  if (!DeleteMine(table, registerSession)) return false;
  if (!registerSession) return true;
  const bool ok = table.Append() && table.FieldPut("NETN", Mine()) &&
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
  const std::string me = Mine();
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (Text(table.FieldGet("NETN")) == me) return true;
  }
  return false;
}

std::string SessionIdentity() { return guses_detail::Mine(); }

bool SessionAlive(const std::string& identity) {
  using namespace guses_detail;
  const Identity id = Parse(identity);
  if (id.host == Host()) return id.process == 0 || Running(id.process);
  db::DbServer table;
  if (!Open(table, true)) return true;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (Text(table.FieldGet("NETN")) == identity) return true;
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
    const Identity id = Parse(Text(table.FieldGet("NETN")));
    rows.push_back({id.host, id.process, Text(table.FieldGet("OPERATORE")),
                    d != nullptr ? rt::DTOC(*d) : std::string(), Text(table.FieldGet("ORA"))});
  }
  return rows;
}

}  // namespace shell
