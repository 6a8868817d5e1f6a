// S_GIACS: the rows of the stock report by site ("s_giacs.tdz" in the
// program folder), one per item and site, refilled at every such print.
// The class declares no tag: the print builds "SedeCat" (SEDE+COD_M+COD_T+
// DESCRIZ) after filling. The report reads fields by position, so their
// order is part of its contract.
#ifndef ZUBO_WAREHOUSE_STOCK_S_GIACS_H_
#define ZUBO_WAREHOUSE_STOCK_S_GIACS_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace warehouse {

class S_GIACS : public data::DataTable {
 public:
  explicit S_GIACS(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_GIACS"), file, shared, readOnly) {}

  std::string SEDE() const { return Text("SEDE"); }
  bool SEDE(std::string_view v) { return PutText("SEDE", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  double GIACENZA() const { return Num("GIACENZA"); }
  bool GIACENZA(double v) { return PutNum("GIACENZA", v); }
  double VALORE() const { return Num("VALORE"); }
  bool VALORE(double v) { return PutNum("VALORE", v); }
  double VALOR_M() const { return Num("VALOR_M"); }
  bool VALOR_M(double v) { return PutNum("VALOR_M", v); }
  std::string COD_M() const { return Text("COD_M"); }
  bool COD_M(std::string_view v) { return PutText("COD_M", v); }
  std::string COD_T() const { return Text("COD_T"); }
  bool COD_T(std::string_view v) { return PutText("COD_T", v); }
  double ACQ() const { return Num("ACQ"); }
  bool ACQ(double v) { return PutNum("ACQ", v); }
  double ACQVAL() const { return Num("ACQVAL"); }
  bool ACQVAL(double v) { return PutNum("ACQVAL", v); }
  double VEN() const { return Num("VEN"); }
  bool VEN(double v) { return PutNum("VEN", v); }
  double VENVAL() const { return Num("VENVAL"); }
  bool VENVAL(double v) { return PutNum("VENVAL", v); }
  double ORDI() const { return Num("ORDI"); }
  bool ORDI(double v) { return PutNum("ORDI", v); }
  double PREN() const { return Num("PREN"); }
  bool PREN(double v) { return PutNum("PREN", v); }
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_S_GIACS_H_
