#include "shell/oper.h"

#include "platform/rt/text.h"
#include "shell/password.h"
#include "shell/shell_tables.h"

namespace shell {

namespace oper_detail {

constexpr int kNameWidth = 15;

const data::TableDef& Def() { return *data::FindTable("OPER"); }

std::string Text(const db::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? rt::AllTrim(*s) : std::string();
}

}  // namespace oper_detail

OPER::OPER(const std::string& dataFolder, bool readOnly)
    : data::DataTable(oper_detail::Def(), dataFolder, true, readOnly) {}

bool OPER::SeekOperator(std::string_view name) {
  const std::string wanted = rt::Upper(rt::AllTrim(name));
  if (!wanted.empty() && rt::Len(wanted) <= oper_detail::kNameWidth) {
    // Names match without regard to case, which the tag's key does not
    // know: the table (a handful of operators) is walked.
    for (GoTop(); !Eof(); Skip(1)) {
      if (rt::Upper(oper_detail::Text(FieldGet("OPERATORE"))) == wanted) return true;
    }
  }
  GoBottom();
  Skip(1);
  return false;
}

OperatorRow OPER::Row() const {
  using oper_detail::Text;
  return {Text(FieldGet("OPERATORE")), Text(FieldGet("COD")), Text(FieldGet("PSW")), Text(FieldGet("DIRITTI"))};
}

std::vector<OperatorRow> OPER::Rows() {
  std::vector<OperatorRow> rows;
  for (GoTop(); !Eof(); Skip(1)) rows.push_back(Row());
  return rows;
}

bool EnsureOperTable(const std::string& dataFolder, std::string* error) {
  return EnsureTable(oper_detail::Def(), dataFolder, error);
}

bool SetOperator(const std::string& dataFolder, std::string_view name, std::string_view rights,
                 std::optional<std::string_view> password, std::optional<std::string_view> code,
                 std::string* error) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const std::string trimmed = rt::AllTrim(name);
  if (trimmed.empty() || rt::Len(trimmed) > oper_detail::kNameWidth) return fail("nome operatore non valido");
  std::optional<std::string> hash;
  if (password) {
    hash = HashPassword(*password);
    if (!hash) return fail("impossibile calcolare l'impronta della password");
  }
  OPER table(dataFolder);
  if (!table.IsOpen()) return fail(table.Status().ToString());
  if (table.SeekOperator(trimmed)) {
    if (!table.RLock()) return fail("operatore in uso su un altro PC");
  } else if (!hash) {
    return fail("password mancante");
  } else if (!table.Append()) {
    return fail(table.Status().ToString());
  }
  bool ok = table.FieldPut("OPERATORE", trimmed) && table.FieldPut("DIRITTI", rt::Left(rights, 1));
  if (hash) ok = ok && table.FieldPut("PSW", *hash);
  if (code) ok = ok && table.FieldPut("COD", rt::AllTrim(*code));
  ok = ok && table.Commit();
  const std::string why = table.Status().ToString();
  table.Unlock();
  return ok ? true : fail(why);
}

data::WriteResult UpdateOperator(const std::string& dataFolder, std::string_view name,
                                 const std::vector<data::FieldEdit>& edits, std::vector<std::string>* clashes,
                                 OperatorRow* stored) {
  clashes->clear();
  OPER table(dataFolder);
  if (!table.IsOpen()) return data::WriteResult::kFailed;
  if (!table.SeekOperator(name)) return data::WriteResult::kDeleted;
  const data::WriteResult written = data::UpdateChanged(table, edits, clashes);
  if (stored != nullptr) *stored = table.Row();
  return written;
}

}  // namespace shell
