// QSEDEAP: the closing stock of each item at each site at the end of the
// previous year ("qsedeap.tdz" of the working year), a copy of that year's
// QTASEDE taken when the year was created. The stock recomputation adds its
// rows to the quantities it rebuilds. Orders: SEDE, CODICE, CODSEDE
// (CODICE+SEDE); they are selected by name, since an index copied from
// QTASEDE holds them in another order.
#ifndef ZUBO_WAREHOUSE_STOCK_QSEDEAP_H_
#define ZUBO_WAREHOUSE_STOCK_QSEDEAP_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace warehouse {

class QSEDEAP : public data::DataTable {
 public:
  explicit QSEDEAP(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("QSEDEAP"), file, shared, readOnly) {}

  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  std::string SEDE() const { return Text("SEDE"); }
  bool SEDE(std::string_view v) { return PutText("SEDE", v); }
};

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_QSEDEAP_H_
