// BANKT: banks of the working year ("bankt.tdz"): plain bank branches and the
// firm's own bank relationships (BAZ "X", with IBAN, account number, credit
// line and ledger account). Orders: PDC (selected on opening), BDES
// (BAZ+Upper(DES+AGENZIA)), DES, ABI (ABI+CAB), AGE, CAB, IBAN.
#ifndef ZUBO_TABLES_CORE_BANKT_H_
#define ZUBO_TABLES_CORE_BANKT_H_

#include "tables/core/code_table.h"

namespace tables {

class BANKT : public CodeTable {
 public:
  explicit BANKT(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : CodeTable("BANKT", file, shared, readOnly) {}

  std::string DES() const { return Text("DES"); }
  bool DES(std::string_view v) { return PutText("DES", v); }
  std::string AGENZIA() const { return Text("AGENZIA"); }
  bool AGENZIA(std::string_view v) { return PutText("AGENZIA", v); }
  std::string ABI() const { return Text("ABI"); }
  bool ABI(std::string_view v) { return PutText("ABI", v); }
  std::string CAB() const { return Text("CAB"); }
  bool CAB(std::string_view v) { return PutText("CAB", v); }
  std::string IBAN() const { return Text("IBAN"); }
  bool IBAN(std::string_view v) { return PutText("IBAN", v); }
  std::string CC() const { return Text("CC"); }
  bool CC(std::string_view v) { return PutText("CC", v); }
  std::string BIC() const { return Text("BIC"); }
  bool BIC(std::string_view v) { return PutText("BIC", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  std::string CAP() const { return Text("CAP"); }
  bool CAP(std::string_view v) { return PutText("CAP", v); }
  std::string PROV() const { return Text("PROV"); }
  bool PROV(std::string_view v) { return PutText("PROV", v); }
  double CAST() const { return Num("CAST"); }
  bool CAST(double v) { return PutNum("CAST", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
  std::string BAZ() const { return Text("BAZ"); }
  bool BAZ(std::string_view v) { return PutText("BAZ", v); }
  std::string PDC() const { return Text("PDC"); }
  bool PDC(std::string_view v) { return PutText("PDC", v); }
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_BANKT_H_
