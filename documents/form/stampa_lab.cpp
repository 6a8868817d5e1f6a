/*
 * Walks the document rows once, looks each row's code up among the items and adds one record per
 * piece to the list. Code, descriptions and price are worked out once per row and shared by its
 * labels; for type 2 the row's lot records are then read in step with its pieces. A row whose code
 * finds no item gives nothing.
 */
#include "documents/form/stampa_lab.h"

#include <cmath>
#include <memory>

#include "base/nstr.h"
#include "base/strhelp.h"
#include "plant/tcode.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "platform/rt/text.h"

namespace documents::form {

std::vector<LabelRecord> STAMPA_LAB(GIORMAG& lines, int firstPosition, int type) {
  std::vector<LabelRecord> out;
  // A first position of 4 puts three blank records ahead; 1 or less puts none.
  for (int i = 1; i < firstPosition; ++i) out.push_back({"E", "", "", "", "", ""});
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  std::unique_ptr<plant::TCODE> lots;
  if (type == 2) lots = std::make_unique<plant::TCODE>(std::string_view{}, true, true);
  const long width = type == 0 ? 20 : 22;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    if (!it.Seek(db::Value(lines.CODICE()))) continue;
    const std::string kind = rt::AllTrim(it.TIPO());
    if (kind != "I" && kind != "C") continue;
    const double qty = lines.QTA();
    if (qty < 1) continue;
    // A quantity of 2.7 gives two labels.
    const long count = static_cast<long>(std::floor(qty));
    const std::string code = rt::AllTrim(lines.CODICE());
    const auto descr = shell::DESEXT(rt::RTrim(lines.DESCRIZ()), width, 0);
    // Description lines after the second are dropped.
    const std::string line1 = descr.empty() ? std::string() : descr[0].first;
    const std::string line2 = descr.size() > 1 ? descr[1].first : std::string();
    const std::string price = "        \u20ac " + shell::NSTR(it.LISTINO1(), 1, shell::kNstrByKind, false, items::TwoDecimalPrices());
    std::string lot;
    bool lotsLeft = false;
    if (lots && lots->IsOpen()) lotsLeft = lots->ScopeLine(lines.NEXTRIG()) && !lots->Eof();
    for (long n = 0; n < count; ++n) {
      LabelRecord r{code, line1, line2, price, "", ""};
      if (type == 2) {
        // Each piece takes one lot record. When they run out, or one has a blank code, the last
        // code stays: three pieces with lots A and B print A, B, B.
        if (lotsLeft && !lots->Eof()) {
          const std::string c = rt::AllTrim(lots->Code());
          if (!c.empty()) lot = c;
          lots->Skip();
        }
        r[4] = lot;
        r[5] = lot;
      }
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace documents::form
