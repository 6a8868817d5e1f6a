// REVIS: the revision (maintenance) log of machines and tools ("revis.tdz"
// in the year folder). A revision belongs to the MACCUT record of the same
// kind (MU) and name (MACCHINA = DESCRIZ); tag "DATA" (MU+MACCHINA+date)
// keeps one resource's revisions together, oldest first. The hour fields are
// copies of the machine's counters when the revision was recorded.
#ifndef ZUBO_PLANT_REVIS_H_
#define ZUBO_PLANT_REVIS_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace plant {

class REVIS : public data::DataTable {
 public:
  explicit REVIS(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("REVIS"), file, shared, readOnly) {}

  std::string MU() const { return Text("MU"); }
  bool MU(std::string_view v) { return PutText("MU", v); }
  std::string MACCHINA() const { return Text("MACCHINA"); }
  bool MACCHINA(std::string_view v) { return PutText("MACCHINA", v); }
  rt::Date DATA() const {
    const db::Value v = FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
  std::string REVISIONE() const { return Text("REVISIONE"); }
  bool REVISIONE(std::string_view v) { return PutText("REVISIONE", v); }
  double ORETOT() const { return Num("ORETOT"); }
  bool ORETOT(double v) { return PutNum("ORETOT", v); }
  double OREMAN() const { return Num("OREMAN"); }
  bool OREMAN(double v) { return PutNum("OREMAN", v); }
  double OREUM() const { return Num("OREUM"); }
  bool OREUM(double v) { return PutNum("OREUM", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_REVIS_H_
