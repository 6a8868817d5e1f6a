/*
 * Opens the ANAGRAFI table, pads names into seek keys, and switches the table between seeking one
 * subject and viewing one kind of subject.
 */
#include "registry/anagrafi.h"

#include <variant>

#include "data/strufilapp.h"
#include "platform/rt/text.h"

namespace registry {

std::string NomeKey(std::string_view name) { return rt::PadR(name, kNomeWidth); }

ANAGRAFI::ANAGRAFI(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("ANAGRAFI"), file, shared, readOnly) {}

bool ANAGRAFI::FindNome(std::string_view name) {
  if (!SetOrder("NOME")) return false;
  ClearScope();
  return Seek(NomeKey(name));
}

bool ANAGRAFI::SelectKind(std::string_view tag) {
  if (tag.empty()) {
    if (!SetOrder("NOME")) return false;
    ClearScope();
  } else {
    if (!SetOrder(tag)) return false;
    // A kind's order begins with its flag, so the one-character key "X" at both ends takes in the
    // flagged subjects whatever their name.
    OrderScope(kTop, std::string("X"));
    OrderScope(kBottom, std::string("X"));
  }
  GoTop();
  return true;
}

rt::Date ANAGRAFI::Day(std::string_view field) const {
  const db::Value v = FieldGet(field);
  // A field whose value is not a date reads as a default-constructed Date instead of failing.
  if (const auto* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

bool ANAGRAFI::PutDay(std::string_view field, const rt::Date& v) { return FieldPut(field, db::Value(v)); }

}  // namespace registry
