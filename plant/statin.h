// STATIN: the work-sheet headers of the working year ("statin.tdz"): job
// order, number (right-aligned in 12), date, person responsible and the
// totals of the sheet's rows. Order "PROT" (COMPROT) is selected on opening;
// "DOC" (NUMDOC alone) finds a number whatever its job order.
#ifndef ZUBO_PLANT_STATIN_H_
#define ZUBO_PLANT_STATIN_H_

#include <string>
#include <string_view>
#include <variant>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace plant {

class STATIN : public data::DataTable {
 public:
  explicit STATIN(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("STATIN"), file, shared, readOnly) {}

  std::string COMPROT() const { return Text("COMPROT"); }
  bool COMPROT(std::string_view v) { return PutText("COMPROT", v); }
  rt::Date DATAPROT() const {
    const db::Value v = FieldGet("DATAPROT");
    const auto* d = std::get_if<rt::Date>(&v);
    return d ? *d : rt::Date();
  }
  bool DATAPROT(const rt::Date& v) { return FieldPut("DATAPROT", db::Value(v)); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  std::string RESPON() const { return Text("RESPON"); }
  bool RESPON(std::string_view v) { return PutText("RESPON", v); }
  double ORE() const { return Num("ORE"); }
  bool ORE(double v) { return PutNum("ORE", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_STATIN_H_
