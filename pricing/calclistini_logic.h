// The recalculation of the four sale price lists of the items: per list a
// mark-up and an optional rounding step, one base for all lists (average
// value, last cost or the list's own value), items narrowed by preferred
// supplier, goods category and goods type (each a beginning of the field,
// case-sensitive; blank for all).
//
// Contract:
// - Every selected item is locked before anything is written; when one is
//   held elsewhere (after the usual retries) or the user cancels during the
//   locking, nothing is written and every lock is released.
// - Then all new values are computed; a value that would not fit its field
//   stops the run before the first write, naming the item.
// - Then each item gets its four lists in one commit: no item is left with
//   some lists new and some old. An item whose write fails (its record
//   unreadable, a write refused) keeps its old lists; the run goes on and
//   ends with kNotWritten, counting and naming those items.
// - A list whose base is 0 is left as it is and raises the note "not
//   recalculated" (also for a list that takes no part). "Costo Ultimo" uses
//   the last cost whatever its sign.
// - List 1 is raised by the item's VAT rate when list 1 includes VAT and the
//   base is not the previous lists; rounding is last, half away from zero.
#ifndef ZUBO_PRICING_CALCLISTINI_LOGIC_H_
#define ZUBO_PRICING_CALCLISTINI_LOGIC_H_

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/progwin.h"

namespace pricing {

// The decimals of a rounding step: "1" or "5" 0, "10" -1, "100" -2, "0,01" 2,
// "0,05" 2, "0,50" 1, "1,00" 0 ("," or "." as separator).
int RoundingDecimals(std::string_view step);

struct ListParams {
  std::string percent;   // the mark-up box: blank = the list takes no part
  std::string rounding;  // the rounding step: blank = no rounding
};

enum class RecalcBase { kValorMedio, kCostoUltimo, kListiniPrecedenti };

struct RecalcRequest {
  std::string supplier, category, type;  // as typed or picked; blank = all
  std::array<ListParams, 4> lists;
  RecalcBase base = RecalcBase::kValorMedio;
  bool iva1 = false;  // list 1 includes VAT
};

struct RecalcResult {
  enum class Outcome { kDone, kLocked, kCancelled, kTooWide, kNotWritten } outcome = Outcome::kDone;
  long selected = 0;
  long written = 0;
  std::vector<std::string> notWritten;  // codes of the items whose write failed
  bool notRecalculated = false;
  std::string message;  // for the message line of the dialog ("\r" between lines)
};

// `progress` (may be null) shows the locking and the writing; `cancel`
// (may be empty) is asked during the locking and stops the run there.
RecalcResult RecalcLists(const RecalcRequest& request, data::PROGWIN* progress = nullptr,
                         const std::function<bool()>& cancel = {});

}  // namespace pricing

#endif  // ZUBO_PRICING_CALCLISTINI_LOGIC_H_
