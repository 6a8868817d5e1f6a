// TCODE: the lot and serial codes of document lines ("tcode.tdz" in the
// year folder). One row ties a code to one line (NRIGA = the line's
// NEXTRIG) and says how many units of it the code covers (QCODE). Tag
// "TCODE" (descending) finds the rows of a code, tag "NRIGA" the rows of a
// line; a freshly opened table stands on tag "TCODE".
#ifndef ZUBO_PLANT_TCODE_H_
#define ZUBO_PLANT_TCODE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

class TCODE : public data::DataTable {
 public:
  explicit TCODE(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("TCODE"), file, shared, readOnly) {}

  std::string NRIGA() const { return Text("NRIGA"); }
  bool NRIGA(std::string_view v) { return PutText("NRIGA", v); }
  // The field TCODE (a member may not bear its class's name).
  std::string Code() const { return Text("TCODE"); }
  bool Code(std::string_view v) { return PutText("TCODE", v); }
  double QCODE() const { return Num("QCODE"); }
  bool QCODE(double v) { return PutNum("QCODE", v); }

  // Limits the table to the rows of one line on tag "NRIGA" and goes to the
  // first of them.
  bool ScopeLine(std::string_view nextrig) {
    if (!SetOrder("NRIGA")) return false;
    const db::Value key(std::string(nextrig).append(nextrig.size() < 17 ? 17 - nextrig.size() : 0, ' '));
    OrderScope(kTop, key);
    OrderScope(kBottom, key);
    return GoTop();
  }
};

// Whether the working year holds the lot-code table: a year folder without
// it has no lot codes.
bool LotCodesKept();

// Locks every lot-code row of the line `nextrig`, beside the locks the table
// already holds, and adds their record numbers to `locked`; false at the
// first row held elsewhere for `seconds` (the rows locked so far stay
// locked, for the caller's unlock).
bool LockLineCodes(TCODE& codes, std::string_view nextrig, unsigned seconds, std::vector<uint32_t>& locked);

}  // namespace plant

#endif  // ZUBO_PLANT_TCODE_H_
