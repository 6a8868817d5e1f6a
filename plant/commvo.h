// COMMVO: the composition rows of the job orders ("CommVo.tdz"): what a job
// order produces or sells, keyed by NPROT + COMP (the row number right-aligned
// in 5); QTAOK is the delivered quantity that UPCOMM keeps. Order "PROT".
#ifndef ZUBO_PLANT_COMMVO_H_
#define ZUBO_PLANT_COMMVO_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

class COMMVO : public data::DataTable {
 public:
  explicit COMMVO(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("COMMVO"), file, shared, readOnly) {}

  std::string NPROT() const { return Text("NPROT"); }
  bool NPROT(std::string_view v) { return PutText("NPROT", v); }
  std::string COMP() const { return Text("COMP"); }
  bool COMP(std::string_view v) { return PutText("COMP", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string VOCE() const { return Text("VOCE"); }
  bool VOCE(std::string_view v) { return PutText("VOCE", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  double SCONTO() const { return Num("SCONTO"); }
  bool SCONTO(double v) { return PutNum("SCONTO", v); }
  std::string UN() const { return Text("UN"); }
  bool UN(std::string_view v) { return PutText("UN", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double QTAOK() const { return Num("QTAOK"); }
  bool QTAOK(double v) { return PutNum("QTAOK", v); }
  double TOT() const { return Num("TOT"); }
  bool TOT(double v) { return PutNum("TOT", v); }
  std::string NEXTRIG() const { return Text("NEXTRIG"); }
  bool NEXTRIG(std::string_view v) { return PutText("NEXTRIG", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_COMMVO_H_
