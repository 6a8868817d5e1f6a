// EXTCOM: the extended descriptions of the composition rows ("extcom.tdz" +
// memo), keyed by NRIGA, the row's NEXTRIG. Order "NRIGA".
#ifndef ZUBO_PLANT_EXTCOM_H_
#define ZUBO_PLANT_EXTCOM_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

// Holds one extension record per composition row, apart from COMMVO. The link is by value only:
// nothing in this class checks that a row with that NEXTRIG exists, or removes the record when the
// row goes.
class EXTCOM : public data::DataTable {
 public:
  // Explicit, so a plain file name never turns into an open table by an implicit conversion.
  explicit EXTCOM(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("EXTCOM"), file, shared, readOnly) {}

  // Text like COMMVO's NEXTRIG, so the value read there can be passed on without conversion.
  std::string NRIGA() const { return Text("NRIGA"); }
  bool NRIGA(std::string_view v) { return PutText("NRIGA", v); }
  // The eight DATI fields are separate text fields, not an array; code that handles them in a loop
  // must build the field name or list the accessors.
  std::string DATI1() const { return Text("DATI1"); }
  bool DATI1(std::string_view v) { return PutText("DATI1", v); }
  std::string DATI2() const { return Text("DATI2"); }
  bool DATI2(std::string_view v) { return PutText("DATI2", v); }
  std::string DATI3() const { return Text("DATI3"); }
  bool DATI3(std::string_view v) { return PutText("DATI3", v); }
  std::string DATI4() const { return Text("DATI4"); }
  bool DATI4(std::string_view v) { return PutText("DATI4", v); }
  std::string DATI5() const { return Text("DATI5"); }
  bool DATI5(std::string_view v) { return PutText("DATI5", v); }
  std::string DATI6() const { return Text("DATI6"); }
  bool DATI6(std::string_view v) { return PutText("DATI6", v); }
  std::string DATI7() const { return Text("DATI7"); }
  bool DATI7(std::string_view v) { return PutText("DATI7", v); }
  std::string DATI8() const { return Text("DATI8"); }
  bool DATI8(std::string_view v) { return PutText("DATI8", v); }
  // The five VALO fields are the numeric counterpart and go through Num and PutNum. Their
  // numbering is independent of DATI, which runs to 8.
  double VALO1() const { return Num("VALO1"); }
  bool VALO1(double v) { return PutNum("VALO1", v); }
  double VALO2() const { return Num("VALO2"); }
  bool VALO2(double v) { return PutNum("VALO2", v); }
  double VALO3() const { return Num("VALO3"); }
  bool VALO3(double v) { return PutNum("VALO3", v); }
  double VALO4() const { return Num("VALO4"); }
  bool VALO4(double v) { return PutNum("VALO4", v); }
  double VALO5() const { return Num("VALO5"); }
  bool VALO5(double v) { return PutNum("VALO5", v); }
  std::string DEXT() const { return Text("DEXT"); }
  bool DEXT(std::string_view v) { return PutText("DEXT", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_EXTCOM_H_
