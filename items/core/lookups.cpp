/*
 * Finds items by seek or scoped scan in the item table and formats the one a table stands on. The
 * order is set before each seek, which searches the order in force, and end of file is ruled out
 * before a field is read.
 */
#include "items/core/lookups.h"

#include "base/globals.h"
#include "platform/rt/text.h"

namespace items {

bool FindCode(ITEMS& table, std::string_view code) {
  const std::string wanted = rt::RTrim(code);
  if (!table.IsOpen() || wanted.empty() || !table.SetOrder("CODICE")) return false;
  // The key has lost its trailing blanks and may match just the start of a longer code, "1" in
  // "12", so the whole code is compared.
  return table.Seek(db::Value(wanted)) && !table.Eof() && rt::RTrim(table.CODICE()) == wanted;
}

std::string ITDES(const ITEMS& table) {
  if (table.Eof()) return "";
  std::string text = rt::RTrim(table.DESCRIZ());
  const std::string model = rt::AllTrim(table.MOD());
  if (shell::Glob().settings.moDes && !model.empty()) text += " [" + model + "]";
  return text;
}

std::string SizeColourSuffix(const ITEMS& table) {
  if (table.Eof() || rt::AllTrim(table.CODTC()).empty()) return "";
  return " " + rt::AllTrim(table.TG()) + " " + rt::AllTrim(table.COL());
}

FoundItem FINDITEM(std::string_view key) {
  ITEMS table({}, true, true);
  if (table.IsOpen() && table.SetOrder("TDESCRIZIO") && table.Seek(db::Value(std::string(key))) && !table.Eof()) {
    return {table.CODICE(), table.DESCRIZ(), table.LISTINO1()};
  }
  return {"", std::string(kNessuna), 0};
}

GroupTotals QTAVAR(std::string_view group) {
  GroupTotals totals;
  ITEMS table({}, true, true);
  if (!table.IsOpen() || !table.SetOrder("CODTC")) return totals;
  // Padded to 12, "G1" does not take in "G10"; the same key at both ends confines the loop to one
  // group.
  const db::Value key(rt::PadR(group, 12));
  table.OrderScope(db::DbServer::kTop, key);
  table.OrderScope(db::DbServer::kBottom, key);
  for (table.GoTop(); !table.Eof(); table.Skip()) {
    totals.giacenza += table.GIACENZA();
    totals.valore += table.VALORE();
  }
  return totals;
}

std::string COD_FOR(std::string_view code) {
  ITEMS table({}, true, true);
  if (FindCode(table, code)) return table.COD_FOR();
  return table.IsOpen() ? table.Blank("COD_FOR") : std::string(13, ' ');
}

}  // namespace items
