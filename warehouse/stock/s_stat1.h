// S_STAT1: the movement volumes of a period ("s_stat1.tdz" in the program
// folder), one row per item and, by the chosen breakdown, subject and site:
// quantities and values bought and sold. Refilled at every print; the
// volumes reports read its fields by position, so their order is part of
// their contract. The tags are built at every print.
#ifndef ZUBO_WAREHOUSE_STOCK_S_STAT1_H_
#define ZUBO_WAREHOUSE_STOCK_S_STAT1_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace warehouse {

class S_STAT1 : public data::DataTable {
 public:
  explicit S_STAT1(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_STAT1"), file, shared, readOnly) {}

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
  double QTA_ACQ() const { return Num("QTA_ACQ"); }
  bool QTA_ACQ(double v) { return PutNum("QTA_ACQ", v); }
  double TOT_ACQ() const { return Num("TOT_ACQ"); }
  bool TOT_ACQ(double v) { return PutNum("TOT_ACQ", v); }
  double QTA_VEND() const { return Num("QTA_VEND"); }
  bool QTA_VEND(double v) { return PutNum("QTA_VEND", v); }
  double TOT_VEND() const { return Num("TOT_VEND"); }
  bool TOT_VEND(double v) { return PutNum("TOT_VEND", v); }
  std::string SEDE() const { return Text("SEDE"); }
  bool SEDE(std::string_view v) { return PutText("SEDE", v); }
  std::string VENDITORE() const { return Text("VENDITORE"); }
  bool VENDITORE(std::string_view v) { return PutText("VENDITORE", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_S_STAT1_H_
