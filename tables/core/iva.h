// IVA: the VAT codes of the working year ("iva.tdz"): code, rate,
// description, deductibility "S"/"N" and, for a zero rate, the e-invoice
// nature ("N1" ... "N7", "N2.1" ...). Orders: DESCRIZ (selected on opening),
// COD_IVA, ALI_IVA (the rate).
#ifndef ZUBO_TABLES_CORE_IVA_H_
#define ZUBO_TABLES_CORE_IVA_H_

#include "tables/core/code_table.h"

namespace tables {

class IVA : public CodeTable {
 public:
  explicit IVA(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : CodeTable("IVA", file, shared, readOnly) {}

  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALIQUOTA() const { return Num("ALIQUOTA"); }
  bool ALIQUOTA(double v) { return PutNum("ALIQUOTA", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string DETRAIBILE() const { return Text("DETRAIBILE"); }
  bool DETRAIBILE(std::string_view v) { return PutText("DETRAIBILE", v); }
  std::string NAT() const { return Text("NAT"); }
  bool NAT(std::string_view v) { return PutText("NAT", v); }
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_IVA_H_
