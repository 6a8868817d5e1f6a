// TCODE: the lot and serial codes of document lines ("tcode.tdz" in the
// year folder). One row ties a code to one line (NRIGA = the line's
// NEXTRIG, ANNO = the year of the line) and says how many units of it the
// code covers (QCODE). Tag "TCODE" (descending) finds the rows of a code,
// tag "NRIGA" the rows of a line of one year; a freshly opened table stands
// on tag "TCODE".
//
// Protocols, and so line keys, start again every year, and a new year
// starts with a copy of the year before's rows: a row answers only for the
// line of its own year. The table's year is the name of its folder.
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
  std::string ANNO() const { return Text("ANNO"); }
  bool ANNO(std::string_view v) { return PutText("ANNO", v); }

  // The year whose folder holds the table: the year of its lines.
  std::string OwnYear() const;
  // Ties the current (new) row to the line `nextrig` of the table's year.
  bool Line(std::string_view nextrig) { return NRIGA(nextrig) && ANNO(OwnYear()); }

  // Limits the table to the rows of one line of the table's year on tag
  // "NRIGA" and goes to the first of them.
  bool ScopeLine(std::string_view nextrig);
};

// A lot row and the year of the line it answers for.
struct LotRow {
  uint32_t recno = 0;
  std::string nriga, code;
  double qcode = 0;
  std::string year;
};
// The rows of the lot table in `yearFolder` (all of them in file order, or
// those whose code begins with `code` in the code tag's order), each with
// its year. A row that names its year keeps it; a row stored before the
// table named years is the year before's copy when that year's table holds
// the same line key, code and units (as many times as it holds them), and
// the year's own otherwise.
std::vector<LotRow> LotRowsOf(const std::string& yearFolder, std::string_view code = {});

// The structure upgrade's step for the working year's lot table: every row
// that does not name its year is given it, by the rule of LotRowsOf.
void GiveLotRowsTheirYears();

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
