// TOACT: the items to invoice at a due date ("toact.tdz" of the year
// folder). A row belongs to the due dates whose 12-character RIFACT begins
// its own 17-character RIFACT; characters 13-17 are the row's number,
// right-aligned with blanks, so rows sort in number order under the one tag
// "rifact". Automatic locks are off: writers lock what they change.
#ifndef ZUBO_DUEDATES_CORE_TOACT_H_
#define ZUBO_DUEDATES_CORE_TOACT_H_

#include <string>
#include <string_view>

#include "data/datatable.h"

namespace duedates {

class TOACT : public data::DataTable {
 public:
  explicit TOACT(std::string_view file = {}, bool shared = true, bool readOnly = false);

  std::string RIFACT() const { return Text("RIFACT"); }
  bool RIFACT(std::string_view v) { return PutText("RIFACT", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string UNITA() const { return Text("UNITA"); }
  bool UNITA(std::string_view v) { return PutText("UNITA", v); }
  std::string U2() const { return Text("U2"); }
  bool U2(std::string_view v) { return PutText("U2", v); }
  double UC() const { return Num("UC"); }
  bool UC(double v) { return PutNum("UC", v); }
  bool LU2() const { return Flag("LU2"); }
  bool LU2(bool v) { return PutFlag("LU2", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double LISTUFF() const { return Num("LISTUFF"); }
  bool LISTUFF(double v) { return PutNum("LISTUFF", v); }
  std::string SCONTO() const { return Text("SCONTO"); }
  bool SCONTO(std::string_view v) { return PutText("SCONTO", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  std::string M() const { return Text("M"); }
  bool M(std::string_view v) { return PutText("M", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string NO_V() const { return Text("NO_V"); }
  bool NO_V(std::string_view v) { return PutText("NO_V", v); }
  std::string O() const { return Text("O"); }
  bool O(std::string_view v) { return PutText("O", v); }
  std::string DEXT() const { return Text("DEXT"); }
  bool DEXT(std::string_view v) { return PutText("DEXT", v); }
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_TOACT_H_
