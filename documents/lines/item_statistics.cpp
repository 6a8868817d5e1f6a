#include "documents/lines/item_statistics.h"

#include "data/lockr.h"
#include "documents/store/setcasca.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace documents {

bool BookStatistics(const std::vector<StatisticsChange>& changes, char side, int effect) {
  if (changes.empty() || effect == kNoStockEffect || (side != 'V' && side != 'A')) return true;
  items::ITEMS it;
  if (!it.IsOpen() || !it.SetOrder("CODICE")) return false;
  // What the document adds grows the figures of its own direction: a sale
  // that unloads, a purchase that loads; a return takes them off.
  const double sign = (side == 'V') == (effect == kUnload) ? 1 : -1;
  bool booked = true;
  for (const StatisticsChange& c : changes) {
    if (rt::AllTrim(c.code).empty() || !it.Seek(db::Value(rt::PadR(c.code, 20))) || it.Eof()) continue;
    if (!data::LOCKRR(it, 5, it.RecNo())) {
      booked = false;
      continue;
    }
    if (side == 'V') {
      it.QTA_VEND(it.QTA_VEND() + sign * c.qty);
      it.TOT_VEND(it.TOT_VEND() + sign * c.value);
      it.VEND_MED(rt::IsZero(it.QTA_VEND(), 3) ? 0 : it.TOT_VEND() / it.QTA_VEND());
    } else {
      it.QTA_ACQ(it.QTA_ACQ() + sign * c.qty);
      it.TOT_ACQ(it.TOT_ACQ() + sign * c.value);
      it.COSTO_MED(rt::IsZero(it.QTA_ACQ(), 3) ? 0 : it.TOT_ACQ() / it.QTA_ACQ());
    }
    it.Commit();
  }
  data::UNLOCKR(it);
  return booked;
}

}  // namespace documents
