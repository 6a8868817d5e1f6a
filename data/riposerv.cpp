#include "data/riposerv.h"

#include <optional>

#include "platform/db/expr.h"
#include "platform/rt/text.h"

namespace data {

SavedPosition RIPOSERV(db::DbServer& table) {
  table.SuspendNotification();
  SavedPosition saved;
  saved.state = table.SaveState();
  saved.recno = saved.state.recno;
  saved.order = saved.state.order;
  saved.topScope = saved.state.top;
  saved.filter = table.Filter();
  return saved;
}

void RIPOSERV(db::DbServer& table, const SavedPosition& saved) {
  table.RestoreState(saved.state);
  table.ResetNotification();
}

uint32_t CHECKDUPSTRING(db::DbServer& table, std::string_view order, std::string_view value,
                        bool always) {
  const SavedPosition saved = RIPOSERV(table);
  uint32_t found = 0;
  if (table.SetOrder(order)) {
    const std::optional<db::Expr> key =
        db::Expr::Compile(table.OrderKey(table.IndexOrd()), &table, nullptr, nullptr);
    const std::string wanted = rt::RTrim(value);
    // Duplicate keys are possible: step over the current record to the
    // next one with the same key rather than stopping at it.
    for (bool hit = key.has_value() && table.Seek(std::string(value)); hit && !table.Eof();
         table.Skip(1)) {
      const db::Value k = key->Eval(table);
      const auto* text = std::get_if<std::string>(&k);
      if (text == nullptr || rt::RTrim(*text) != wanted) break;
      if (always || table.RecNo() != saved.recno) {
        found = table.RecNo();
        break;
      }
    }
  }
  RIPOSERV(table, saved);
  return found;
}

}  // namespace data
