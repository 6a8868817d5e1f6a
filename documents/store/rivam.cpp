/*
 * Passes once over the lines: the VAT code and rate of each line are settled first, then CALCG
 * adds the line to one set of totals kept for the whole walk. The result is worked out from the
 * VAT groups gathered there, after the commit.
 */
#include "documents/store/rivam.h"

#include <string>

#include "documents/store/calcg.h"
#include "items/core/lookups.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "pricing/sconto.h"
#include "tables/core/lookups.h"

namespace documents {

double RIVAM(std::string_view subject, std::string_view vatCode, data::DataTable& lines, items::ITEMS& items,
             std::string_view side, const RateHeard& onRate) {
  DocTotals totals;
  const char lineSide = side.empty() ? ' ' : side[0];
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    const std::string code = rt::RTrim(lines.Text("CODICE"));
    double rate = lines.Num("ALI_IVA");
    bool rewrite = true;
    std::string lineCode;
    if (code.empty()) {
      lineCode = std::string(vatCode);
    } else if (items::FindCode(items, code)) {
      lineCode = pricing::FCOSTO(items, subject, side).codIva;
    } else {
      // The item is gone: the line keeps the VAT it was made with rather
      // than inheriting another line's code (or none, rate 0).
      rewrite = false;
    }
    if (rewrite) {
      rate = tables::IVACOD2ALI(lineCode);
      lines.PutText("COD_IVA", lineCode);
      lines.PutNum("ALI_IVA", rate);
    }
    // CALCG is handed no rate, only the table standing on this line, so a new code and rate must
    // be put before the call.
    CALCG(lines, totals, lineSide);
    if (onRate) onRate(lines.RecNo(), rate);
  }
  lines.Commit();
  return VatOfGroups(totals.vat);
}

}  // namespace documents
