// PNOTAD: the posting lines of the journal entries of a year ("pnotad.tdz"),
// joined to their header in MOVIDOC by the protocol number NUMPROT alone.
// Orders: NPROT (selected on opening), PROTIVA, CONTODATA, PROTT, CONTO.
// No balance is stored: every reader sums these lines.
//
// S_PNOTAD: the workstation's scratch copy of one entry's lines
// ("s_pnotad.tdz" in the program folder), with N_REC, the record of the
// stored line a scratch line came from (0 for a new line). The entry form
// keeps its lines in memory, one list per form, so that two forms never
// share them; the table stays for the readers that expect its layout.
#ifndef ZUBO_ACCOUNTS_PNOTAD_H_
#define ZUBO_ACCOUNTS_PNOTAD_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "platform/rt/date.h"

namespace journal {

class PNOTAD : public data::DataTable {
 public:
  explicit PNOTAD(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("PNOTAD"), file, shared, readOnly) {}

  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  rt::Date DATAPROT() const;
  bool DATAPROT(const rt::Date& v) { return FieldPut("DATAPROT", v); }
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string DA() const { return Text("DA"); }
  bool DA(std::string_view v) { return PutText("DA", v); }
  std::string DESCON() const { return Text("DESCON"); }
  bool DESCON(std::string_view v) { return PutText("DESCON", v); }
  double DARE() const { return Num("DARE"); }
  bool DARE(double v) { return PutNum("DARE", v); }
  double AVERE() const { return Num("AVERE"); }
  bool AVERE(double v) { return PutNum("AVERE", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  // The file keeps the rate as a whole number: a rate with decimals is
  // rounded to the unit when stored.
  double ALIVA() const { return Num("ALIVA"); }
  bool ALIVA(double v);
  double IVA() const { return Num("IVA"); }
  bool IVA(double v) { return PutNum("IVA", v); }
  std::string IVA_DET() const { return Text("IVA_DET"); }
  bool IVA_DET(std::string_view v) { return PutText("IVA_DET", v); }
  std::string TIPOC() const { return Text("TIPOC"); }
  bool TIPOC(std::string_view v) { return PutText("TIPOC", v); }
  std::string NOPER() const { return Text("NOPER"); }
  bool NOPER(std::string_view v) { return PutText("NOPER", v); }
  std::string CDES() const { return Text("CDES"); }
  bool CDES(std::string_view v) { return PutText("CDES", v); }
};

// Whether the journal of the year folder `folder` holds lines under the
// protocol `number`: a header newly given that protocol would take them as
// its entry's lines. False when the folder has no journal.
bool ProtocolHasLines(const std::string& folder, long long number);

class S_PNOTAD : public data::DataTable {
 public:
  explicit S_PNOTAD(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_PNOTAD"), file, shared, readOnly) {}

  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string DA() const { return Text("DA"); }
  bool DA(std::string_view v) { return PutText("DA", v); }
  std::string DESCON() const { return Text("DESCON"); }
  bool DESCON(std::string_view v) { return PutText("DESCON", v); }
  double DARE() const { return Num("DARE"); }
  bool DARE(double v) { return PutNum("DARE", v); }
  double AVERE() const { return Num("AVERE"); }
  bool AVERE(double v) { return PutNum("AVERE", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALIVA() const { return Num("ALIVA"); }
  bool ALIVA(double v);
  double IVA() const { return Num("IVA"); }
  bool IVA(double v) { return PutNum("IVA", v); }
  std::string IVA_DET() const { return Text("IVA_DET"); }
  bool IVA_DET(std::string_view v) { return PutText("IVA_DET", v); }
  std::string TIPOC() const { return Text("TIPOC"); }
  bool TIPOC(std::string_view v) { return PutText("TIPOC", v); }
  double N_REC() const { return Num("N_REC"); }
  bool N_REC(double v) { return PutNum("N_REC", v); }
};

}  // namespace journal

#endif  // ZUBO_ACCOUNTS_PNOTAD_H_
