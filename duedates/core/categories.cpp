/*
 * Looks up, lists and adds the due-date categories. Names are compared through Key and stored
 * trimmed, so blanks around a name never make a second category. FINDCAT opens its own table and
 * offers to add a missing name, while AddCategory works on the caller's table and reports the
 * result.
 */
#include "duedates/core/categories.h"

#include "base/msgbox.h"
#include "data/record_write.h"
#include "data/riposerv.h"
#include "duedates/core/todo.h"
#include "duedates/core/todo_c.h"
#include "platform/rt/text.h"

namespace duedates {
namespace {

// Trims before padding, so " Casa" and "Casa" give the same key.
std::string Key(std::string_view name) { return rt::PadR(rt::AllTrim(name), kCatWidth); }

}  // namespace

// The seek moves the table, so the caller's position is saved first and restored after. False can
// also mean that the table is not open, which is why FINDCAT tests IsOpen itself.
bool HasCategory(TODO_C& table, std::string_view name) {
  if (!table.IsOpen()) return false;
  const data::SavedPosition saved = data::RIPOSERV(table);
  table.SetOrder("CAT");
  table.Seek(Key(name));
  const bool found = table.Found();
  data::RIPOSERV(table, saved);
  return found;
}

void FINDCAT(std::string_view category) {
  // The bank receipts' category is the program's own: it needs no listing.
  if (rt::AllTrim(category).empty() || rt::AllTrim(category) == kRiBa) return;
  TODO_C table;
  if (!table.IsOpen() || HasCategory(table, category)) return;
  if (!shell::CONFERMA("La categoria immessa non è presente nella apposita tabella,\rvuoi inserirla ora ?")) return;
  data::AppendRecord(table, [&](db::DbServer&) { return table.CAT(rt::AllTrim(category)); });
}

std::vector<std::string> CategoryNames() {
  std::vector<std::string> names;
  TODO_C table({}, true, true);
  if (!table.IsOpen()) return names;
  table.SetOrder("CAT");
  // Names come in the order of "CAT", without the field's trailing blanks.
  for (table.GoTop(); !table.Eof(); table.Skip(1)) names.push_back(rt::RTrim(table.CAT()));
  return names;
}

// An empty name is refused without a message, a duplicate with one; any append result other than
// kWritten becomes kFailed.
CategoryResult AddCategory(TODO_C& table, std::string_view name) {
  if (rt::AllTrim(name).empty()) return CategoryResult::kEmpty;
  if (HasCategory(table, name)) {
    shell::ERROR("Categoria già inserita !");
    return CategoryResult::kDuplicate;
  }
  return data::AppendRecord(table, [&](db::DbServer&) { return table.CAT(rt::AllTrim(name)); }) ==
                 data::WriteResult::kWritten
             ? CategoryResult::kAdded
             : CategoryResult::kFailed;
}

}  // namespace duedates
