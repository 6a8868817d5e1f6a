/*
 * Appends a minimal item record for a code and, once it is written, passes a row for it to the
 * receiver.
 */
#include "items/logic/auto_item.h"

#include "base/globals.h"
#include "data/record_write.h"
#include "tables/core/lookups.h"

namespace items {

bool AUTO_ITEM(ItemReceiver& receiver, ITEMS& table, std::string_view code, double quantity) {
  const shell::GlobalSettings& s = shell::Glob().settings;
  const double rate = s.iva.empty() ? 0 : tables::IVACOD2ALI(s.iva);
  const data::WriteResult written = data::AppendRecord(table, [&](db::DbServer&) {
    // The setters are chained, so the first one that fails makes the callback report failure.
    return table.CODICE(code) && table.DESCRIZ("_articolo " + std::string(code)) && table.TIPO(kKindItem) &&
           table.UNITA(s.um) && table.COD_IVA(s.iva) && table.ALI_IVA(rate);
  });
  if (written != data::WriteResult::kWritten) return false;
  RowRequest row;
  row.quantity = quantity;
  return receiver.SALVARIGA(table, row);
}

}  // namespace items
