// S_STAT2: the open order lines of the stock forecast ("s_stat2.tdz" in the
// program folder), one row per counted line: its item, the order's subject,
// number and date, the quantity ordered or reserved, the unit cost or price
// and the item's stock. Refilled at every print; the forecast reports read
// its fields by position. The tags are built at every print.
#ifndef ZUBO_WAREHOUSE_STOCK_S_STAT2_H_
#define ZUBO_WAREHOUSE_STOCK_S_STAT2_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace warehouse {

class S_STAT2 : public data::DataTable {
 public:
  explicit S_STAT2(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_STAT2"), file, shared, readOnly) {}

  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string FORN_CLI() const { return Text("FORN_CLI"); }
  bool FORN_CLI(std::string_view v) { return PutText("FORN_CLI", v); }
  std::string COD_M() const { return Text("COD_M"); }
  bool COD_M(std::string_view v) { return PutText("COD_M", v); }
  std::string COD_T() const { return Text("COD_T"); }
  bool COD_T(std::string_view v) { return PutText("COD_T", v); }
  double ORD() const { return Num("ORD"); }
  bool ORD(double v) { return PutNum("ORD", v); }
  double PREN() const { return Num("PREN"); }
  bool PREN(double v) { return PutNum("PREN", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  rt::Date DATA() const {
    const db::Value v = FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
  double GIAC() const { return Num("GIAC"); }
  bool GIAC(double v) { return PutNum("GIAC", v); }
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_S_STAT2_H_
