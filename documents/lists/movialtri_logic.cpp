/*
 * Turns a tab, a subject or a document group into what the header table shows. Tabs and the group
 * view become record filters, while the subject and group text becomes an order with equal top and
 * bottom keys. A search keeps the filter in force but replaces order and scope.
 */
#include "documents/lists/movialtri_logic.h"

#include <variant>

#include "base/msgbox.h"
#include "platform/rt/text.h"

namespace documents::lists {
namespace {

// A field that holds no string reads as empty, which puts the record on no tab but kAll.
std::string Causale(const db::DbServer& record) {
  const db::Value v = record.FieldGet("CAUSALE");
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

}  // namespace

// The start of the causale decides: "RAC" and "BAF" are received, "SVS" and "BVF" emitted, "__C"
// other.
bool OnOtherTab(OtherTab tab, std::string_view causale) {
  const std::string c(causale);
  switch (tab) {
    case OtherTab::kAll: return true;
    case OtherTab::kReceived: return c.rfind("R", 0) == 0 || c.rfind("BA", 0) == 0;
    case OtherTab::kEmitted: return c.rfind("S", 0) == 0 || c.rfind("BV", 0) == 0;
    case OtherTab::kOther: return c.rfind("_", 0) == 0;
  }
  return true;
}

void ApplyOtherTab(db::DbServer& table, OtherTab tab) {
  if (tab == OtherTab::kAll) {
    table.ClearFilter();
    return;
  }
  static const char* const kTexts[] = {"", "received", "emitted", "other"};
  table.SetFilter([tab](const db::DbServer& r) { return OnOtherTab(tab, Causale(r)); },
                  kTexts[static_cast<int>(tab)]);
}

void ApplyGroupFilter(db::DbServer& table) {
  table.SetFilter(
      [](const db::DbServer& r) {
        const db::Value v = r.FieldGet("A");
        const auto* s = std::get_if<std::string>(&v);
        return s == nullptr || *s != "S";
      },
      "A<>'S'");
}

// "=*G1" gives IDENTIPROT from "G1" to "G1", "ROSSI" gives ANOME on "XROSSI", and empty text gives
// ADATA on "X".
ListScope OtherScope(std::string_view cfiltsog) {
  if (cfiltsog.rfind("=*", 0) == 0) {
    const std::string group(cfiltsog.substr(2));
    return {"IDENTIPROT", group, group};
  }
  const std::string key = "X" + std::string(cfiltsog);
  return {cfiltsog.empty() ? "ADATA" : "ANOME", key, key};
}

// A blank group warns and leaves the state untouched; false tells the caller that the view has not
// changed.
bool ToggleOtherRelated(FilterState& state, std::string_view identiprot) {
  if (rt::AllTrim(identiprot).empty()) {
    shell::WARNING("Non esistono documenti correlati");
    return false;
  }
  return ToggleRelated(state, identiprot, "");
}

// The order is set before the scope and the seek, which both use its keys; each key starts with
// the "X" of the scope.
bool SearchOther(db::DbServer& table, OtherSearch field, std::string_view typed) {
  const char* order = field == OtherSearch::kNumber ? "ANUMDOC" : field == OtherSearch::kName ? "ANOME" : "ADCAUSAL";
  table.SetOrder(order);
  table.OrderScope(db::DbServer::kTop, db::Value(std::string("X")));
  table.OrderScope(db::DbServer::kBottom, db::Value(std::string("X")));
  const std::string key = "X" + (field == OtherSearch::kNumber ? NumberKey(typed) : std::string(typed));
  const bool found = table.Seek(db::Value(key));
  if (!found) table.GoBottom();
  return found;
}

}  // namespace documents::lists
