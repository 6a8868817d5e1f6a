// QTASEDE: the stock of each item at each warehouse site of the working year
// ("qtasede.tdz"), one row per item code and site name (blank for the main
// site). Orders: CODICE (selected on opening), CODSEDE (CODICE+SEDE), SEDE.
// An item without rows is not tracked per site: all its stock is at the
// main site. Rows are changed only through QTA4SEDE (and RenameMainSite).
#ifndef ZUBO_ITEMS_CORE_QTASEDE_H_
#define ZUBO_ITEMS_CORE_QTASEDE_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace warehouse {

class QTASEDE : public data::DataTable {
 public:
  explicit QTASEDE(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("QTASEDE"), file, shared, readOnly) {}

  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  std::string SEDE() const { return Text("SEDE"); }
  bool SEDE(std::string_view v) { return PutText("SEDE", v); }
};

}  // namespace warehouse

#endif  // ZUBO_ITEMS_CORE_QTASEDE_H_
