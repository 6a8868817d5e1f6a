#include "shell/shell_tables.h"

#include "platform/db/dbserver.h"

namespace shell {

bool EnsureTable(const data::TableDef& table, const std::string& folder, std::string* error) {
  const std::string path = folder + std::string(table.file) + ".tdz";
  db::DbServer t;
  if (!t.Open(path, true)) {
    const db::Status made = db::DbServer::Create(path, data::FieldSpecs(table));
    if (!made.ok() && !made.IsAlreadyExists()) {
      if (error) *error = made.ToString();
      return false;
    }
    if (!t.Open(path, true)) {
      if (error) *error = t.Status().ToString();
      return false;
    }
  }
  for (const data::TagDef& tag : table.tags) {
    if (t.OrderNumber(tag.name) != 0) continue;
    db::OrderSpec spec;
    spec.tag = std::string(tag.name);
    spec.key = std::string(tag.keyExpr);
    spec.forCond = std::string(tag.forExpr);
    spec.descending = !tag.ascending;
    if (!t.CreateOrder(spec)) {
      if (error) *error = t.Status().ToString();
      return false;
    }
  }
  return true;
}

}  // namespace shell
