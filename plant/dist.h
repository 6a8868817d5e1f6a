// DIST: the flat component list of every product ("dist.tdz" in the year
// folder): one row per product and material or step, its quantity for one
// unit of the product, its costs and the stock last seen. No automatic
// locks: every writer locks what it changes.
#ifndef ZUBO_PLANT_DIST_H_
#define ZUBO_PLANT_DIST_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

class DIST : public data::DataTable {
 public:
  explicit DIST(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("DIST"), file, shared, readOnly) {}

  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string COMPON() const { return Text("COMPON"); }
  bool COMPON(std::string_view v) { return PutText("COMPON", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string UM() const { return Text("UM"); }
  bool UM(std::string_view v) { return PutText("UM", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double COSTO_ULT() const { return Num("COSTO_ULT"); }
  bool COSTO_ULT(double v) { return PutNum("COSTO_ULT", v); }
  double COSTO_MED() const { return Num("COSTO_MED"); }
  bool COSTO_MED(double v) { return PutNum("COSTO_MED", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  double I_GIAC() const { return Num("I_GIAC"); }
  bool I_GIAC(double v) { return PutNum("I_GIAC", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_DIST_H_
