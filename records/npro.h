// NPRO: the number counters of the working year ("npro.tdz"), one record
// per counter, addressed by record number (no index). N holds the last
// number handed out right-aligned in LEN characters.
#ifndef ZUBO_RECORDS_NPRO_H_
#define ZUBO_RECORDS_NPRO_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace documents {

class NPRO : public data::DataTable {
 public:
  explicit NPRO(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("NPRO"), file, shared, readOnly) {}

  std::string N() const { return Text("N"); }
  bool N(std::string_view v) { return PutText("N", v); }
  double LEN() const { return Num("LEN"); }
  bool LEN(double v) { return PutNum("LEN", v); }
};

}  // namespace documents

#endif  // ZUBO_RECORDS_NPRO_H_
