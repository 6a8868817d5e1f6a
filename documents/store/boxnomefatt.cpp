/*
 * Scans the document headers once under a temporary filter, with a set to spot repeated names and
 * a vector to keep their order.
 */
#include "documents/store/boxnomefatt.h"

#include <set>
#include <variant>

#include "documents/store/kinds.h"

namespace documents {
namespace {

std::string TextOf(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  // A field that holds no text reads as an empty string instead of throwing.
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

}  // namespace

std::vector<std::string> BOXNOMEFATT(db::DbServer& headers, int mode) {
  const uint32_t recno = headers.RecNo();
  headers.SuspendNotification();
  if (mode == 1 || mode == 2) {
    headers.SetFilter([](const db::DbServer& t) { return TextOf(t, "STATO") == kStateOpen; }, "STATO = 'R'");
  }
  std::vector<std::string> names;
  if (mode == 0 || mode == 1) names.emplace_back(kAllSubjects);
  std::set<std::string> seen;
  for (headers.GoTop(); !headers.Eof(); headers.Skip()) {
    std::string name = TextOf(headers, "NOME");
    // The set keeps its own copy, so the name can then be moved into the list.
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  headers.ClearFilter();
  headers.GoTo(recno);
  headers.ResetNotification();
  return names;
}

}  // namespace documents
