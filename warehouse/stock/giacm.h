// GIACM: the physical inventory check under way ("giacm.tdz" of the working
// year), one row per item to count: the book stock at the site when the
// check began and the quantity counted so far. Shared by every workstation
// of the year, so a check survives closing its window. One tag, COD
// (CODICE): the table holds the check of one site at a time. The windows
// lock its rows themselves (no automatic locks).
#ifndef ZUBO_WAREHOUSE_STOCK_GIACM_H_
#define ZUBO_WAREHOUSE_STOCK_GIACM_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace warehouse {

class GIACM : public data::DataTable {
 public:
  explicit GIACM(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("GIACM"), file, shared, readOnly) {}

  std::string SEDE() const { return Text("SEDE"); }
  bool SEDE(std::string_view v) { return PutText("SEDE", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  double GIACENZA() const { return Num("GIACENZA"); }
  bool GIACENZA(double v) { return PutNum("GIACENZA", v); }
  rt::Date DATAG() const { return DateOf("DATAG"); }
  bool DATAG(const rt::Date& v) { return FieldPut("DATAG", db::Value(v)); }
  double RIL() const { return Num("RIL"); }
  bool RIL(double v) { return PutNum("RIL", v); }
  rt::Date DATAM() const { return DateOf("DATAM"); }
  bool DATAM(const rt::Date& v) { return FieldPut("DATAM", db::Value(v)); }
  std::string COD_M() const { return Text("COD_M"); }
  bool COD_M(std::string_view v) { return PutText("COD_M", v); }
  std::string COD_T() const { return Text("COD_T"); }
  bool COD_T(std::string_view v) { return PutText("COD_T", v); }

 private:
  rt::Date DateOf(std::string_view field) const {
    const db::Value v = FieldGet(field);
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_GIACM_H_
