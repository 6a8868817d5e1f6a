// ADDLAV: the additional charges of the work-sheet rows ("addlav.tdz"): a
// name, whether the value is a percentage, the value. Order "ADD" (the name).
#ifndef ZUBO_PLANT_ADDLAV_H_
#define ZUBO_PLANT_ADDLAV_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

class ADDLAV : public data::DataTable {
 public:
  explicit ADDLAV(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("ADDLAV"), file, shared, readOnly) {}

  std::string ADDIZ() const { return Text("ADDIZ"); }
  bool ADDIZ(std::string_view v) { return PutText("ADDIZ", v); }
  bool PERC() const { return Flag("PERC"); }
  bool PERC(bool v) { return PutFlag("PERC", v); }
  double VALORE() const { return Num("VALORE"); }
  bool VALORE(double v) { return PutNum("VALORE", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_ADDLAV_H_
