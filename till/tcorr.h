// TCORR: the takings table of the working year ("tcorr.tdz"), keyed by
// date (tags "DATA", "GIORNO"). It is part of the year's structure and of
// the index rebuild; no operation reads or writes its records.
#ifndef ZUBO_TILL_TCORR_H_
#define ZUBO_TILL_TCORR_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace till {

class TCORR : public data::DataTable {
 public:
  explicit TCORR(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("TCORR"), file, shared, readOnly) {}

  rt::Date DATA() const {
    const db::Value v = FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
  std::string GIORNO() const { return Text("GIORNO"); }
  bool GIORNO(std::string_view v) { return PutText("GIORNO", v); }
  double VALORE() const { return Num("VALORE"); }
  bool VALORE(double v) { return PutNum("VALORE", v); }
  double PREZZO() const { return Num("PREZZO"); }
  bool PREZZO(double v) { return PutNum("PREZZO", v); }
  double IVA() const { return Num("IVA"); }
  bool IVA(double v) { return PutNum("IVA", v); }
  std::string P_NOTA() const { return Text("P_NOTA"); }
  bool P_NOTA(std::string_view v) { return PutText("P_NOTA", v); }
};

}  // namespace till

#endif  // ZUBO_TILL_TCORR_H_
