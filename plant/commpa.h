// COMMPA: the flat component list of the job orders ("commpa.tdz"), one
// record per component code (or per kind and description for a charge without
// code): standard quantity and cost from the tree, effective quantity and cost
// from documents and work sheets. CODICE is the job order's NPROT padded to 20.
// I_GIAC, which the flat list of a product uses for its stock, holds here
// how much of QTAE was loaded as produced by the job order (UPCOMM) through
// load lines that keep no count of their own (a counted line holds its own).
// Order "CODICE".
#ifndef ZUBO_PLANT_COMMPA_H_
#define ZUBO_PLANT_COMMPA_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

class COMMPA : public data::DataTable {
 public:
  explicit COMMPA(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("COMMPA"), file, shared, readOnly) {}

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
  double QTAE() const { return Num("QTAE"); }
  bool QTAE(double v) { return PutNum("QTAE", v); }
  double COSTO_ULT() const { return Num("COSTO_ULT"); }
  bool COSTO_ULT(double v) { return PutNum("COSTO_ULT", v); }
  double COSTOE() const { return Num("COSTOE"); }
  bool COSTOE(double v) { return PutNum("COSTOE", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  double I_GIAC() const { return Num("I_GIAC"); }
  bool I_GIAC(double v) { return PutNum("I_GIAC", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_COMMPA_H_
