// MACCUT: the machines (MU "M") and tools (MU "U") of the workshop
// ("maccut.tdz" in the year folder), with their standard hours.
#ifndef ZUBO_PLANT_MACCUT_H_
#define ZUBO_PLANT_MACCUT_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace plant {

// Machines and tools share one table and one set of fields, so a reader that wants one kind must
// test MU on each record or select by it.
class MACCUT : public data::DataTable {
 public:
  explicit MACCUT(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("MACCUT"), file, shared, readOnly) {}

  // The setter passes on whatever text it gets; keeping to "M" and "U" is up to the caller.
  std::string MU() const { return Text("MU"); }
  bool MU(std::string_view v) { return PutText("MU", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  double OREST() const { return Num("OREST"); }
  bool OREST(double v) { return PutNum("OREST", v); }
  double OREUM() const { return Num("OREUM"); }
  bool OREUM(double v) { return PutNum("OREUM", v); }
  double OREMAN() const { return Num("OREMAN"); }
  bool OREMAN(double v) { return PutNum("OREMAN", v); }
  // Gives a default Date when the field holds no date, so check for that before reckoning with the
  // result.
  rt::Date DATAMAN() const {
    const db::Value v = FieldGet("DATAMAN");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATAMAN(const rt::Date& v) { return FieldPut("DATAMAN", db::Value(v)); }
  // A number here, though MACCOP keeps its ORETOT as text.
  double ORETOT() const { return Num("ORETOT"); }
  bool ORETOT(double v) { return PutNum("ORETOT", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_MACCUT_H_
