// CAUSALTR: the reasons of other warehouse movements ("causaltr.tdz"): a
// description, which identifies the reason, and a three-letter code (transport
// document "S"/"R"/"_", other party "A"/"V"/"I"/"_", stock effect
// "C"/"S"/"_"). Orders: DESCRIZ (selected on opening), CAUS (the code).
#ifndef ZUBO_TABLES_CORE_CAUSALTR_H_
#define ZUBO_TABLES_CORE_CAUSALTR_H_

#include "tables/core/code_table.h"

namespace tables {

class CAUSALTR : public CodeTable {
 public:
  explicit CAUSALTR(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : CodeTable("CAUSALTR", file, shared, readOnly) {}

  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CAUSALTR_H_
