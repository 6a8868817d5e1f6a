/*
 * Opens the ANAFATTP table and finds one subject's yearly rows, by scope or by exact seek.
 */
#include "registry/anafattp.h"

#include "data/strufilapp.h"
#include "registry/anagrafi.h"

namespace registry {

ANAFATTP::ANAFATTP(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("ANAFATTP"), file, shared, readOnly) {}

bool ANAFATTP::ScopeTo(std::string_view nome) {
  if (!SetOrder("NOME")) return false;
  const std::string key = NomeKey(nome);
  OrderScope(kTop, key);
  OrderScope(kBottom, key);
  return GoTop();
}

bool ANAFATTP::FindYear(std::string_view nome, std::string_view year) {
  if (!SetOrder("NOME")) return false;
  // ScopeTo may have left a scope on another subject, so it is lifted before the seek.
  ClearScope();
  return Seek(NomeKey(nome) + std::string(year));
}

}  // namespace registry
