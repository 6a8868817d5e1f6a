// Registry codes: the next free code and the append of a new subject that
// takes it. A code is a whole number right-aligned in 10 characters; the
// first is nine blanks and "1".
//
// Contract:
// - COCLIFO gives one more than the highest numeric code stored; codes that
//   are not whole numbers (typed by another program, left-aligned) are
//   skipped, never read as 0, so the result never repeats a stored number.
//   The table's position, order, scopes and filter are put back.
// - AppendWithCode draws the code and appends the record under the
//   registry's code lock (CodeLock), so that two workstations never store
//   the same code, and writes the record whole under the append's own lock
//   (data::AppendRecord): a refused value or a failed commit leaves no
//   record behind. Without the code lock within 5 s nothing is appended and
//   the result is kLocked. The table is left on the new record, unlocked.
#ifndef ZUBO_REGISTRY_COCLIFO_H_
#define ZUBO_REGISTRY_COCLIFO_H_

#include <string>

#include "data/record_write.h"
#include "registry/anagrafi.h"

namespace registry {

std::string COCLIFO(ANAGRAFI& table);

struct NewSubject {
  data::WriteResult result = data::WriteResult::kFailed;
  std::string code;  // the code stored; empty unless written
};

// `fill` writes the new subject's fields (COCLIFO is already set).
NewSubject AppendWithCode(ANAGRAFI& table, const data::RecordFill& fill);

}  // namespace registry

#endif  // ZUBO_REGISTRY_COCLIFO_H_
