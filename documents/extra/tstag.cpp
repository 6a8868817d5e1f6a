/*
 * Reads the date fields of the seasons table, giving an empty date for a value of another type,
 * and collects the season names by walking a read-only table in STAG order.
 */
#include "documents/extra/tstag.h"

#include <variant>

#include "platform/rt/text.h"

namespace documents {

rt::Date TSTAG::DateOf(std::string_view field) const {
  const db::Value v = FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

std::vector<std::string> SeasonList() {
  std::vector<std::string> seasons;
  TSTAG table({}, true, true);
  if (!table.IsOpen() || !table.SetOrder("STAG")) return seasons;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) seasons.push_back(rt::RTrim(table.STAG()));
  return seasons;
}

}  // namespace documents
