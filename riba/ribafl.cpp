/*
 * Binds the two table classes to definitions looked up by name and carries their date fields in
 * and out as rt::Date values; it also empties the work table while holding it exclusively.
 */
#include "riba/ribafl.h"

#include "data/strufilapp.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

// Precondition: symbol is a name FindTable knows, since the pointer it returns is dereferenced
// without a test.
const data::TableDef& TableOf(std::string_view symbol) { return *data::FindTable(symbol); }

}  // namespace

RIBAFL::RIBAFL(std::string_view file, bool shared, bool readOnly)
    : DataTable(TableOf("RIBAFL"), file, shared, readOnly) {}

rt::Date RIBAFL::DATAFLU() const { return DayOf(*this, "DATAFLU"); }
bool RIBAFL::DATAFLU(const rt::Date& v) { return FieldPut("DATAFLU", db::Value(v)); }
rt::Date RIBAFL::DATARE() const { return DayOf(*this, "DATARE"); }
bool RIBAFL::DATARE(const rt::Date& v) { return FieldPut("DATARE", db::Value(v)); }

S_RIBA::S_RIBA(std::string_view file, bool shared, bool readOnly)
    : DataTable(TableOf("S_RIBA"), file, shared, readOnly) {}

rt::Date S_RIBA::DATA() const { return DayOf(*this, "DATA"); }
bool S_RIBA::DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
rt::Date S_RIBA::DATADOC() const { return DayOf(*this, "DATADOC"); }
bool S_RIBA::DATADOC(const rt::Date& v) { return FieldPut("DATADOC", db::Value(v)); }

bool EmptyWorkTable() {
  S_RIBA work({}, false, false);
  if (!work.IsOpen()) return false;
  // Kept before Close so that the caller learns how the Zap went.
  const bool ok = work.Zap();
  work.Close();
  return ok;
}

}  // namespace riba
