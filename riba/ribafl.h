// RIBAFL: the register of the bank-receipt flows of the working year
// ("ribafl.tdz" of the year folder): one record per flow presented ("P"),
// recalled ("R") or whose outcome was recorded ("E"). Orders: NUM (flow
// number, selected on opening), DESF (name), TDATA (kind + date + bank).
//
// The class never locks: writers take the register's file lock while they
// number a flow (NextFlowNumber) and a record lock before they change one.
#ifndef ZUBO_RIBA_RIBAFL_H_
#define ZUBO_RIBA_RIBAFL_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "platform/rt/date.h"

namespace riba {

class RIBAFL : public data::DataTable {
 public:
  explicit RIBAFL(std::string_view file = {}, bool shared = true, bool readOnly = false);

  rt::Date DATAFLU() const;
  bool DATAFLU(const rt::Date& v);
  std::string NFLUX() const { return Text("NFLUX"); }
  bool NFLUX(std::string_view v) { return PutText("NFLUX", v); }
  std::string NOMFLU() const { return Text("NOMFLU"); }
  bool NOMFLU(std::string_view v) { return PutText("NOMFLU", v); }
  std::string TFLUX() const { return Text("TFLUX"); }
  bool TFLUX(std::string_view v) { return PutText("TFLUX", v); }
  std::string BAPP() const { return Text("BAPP"); }
  bool BAPP(std::string_view v) { return PutText("BAPP", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  double SPESE() const { return Num("SPESE"); }
  bool SPESE(double v) { return PutNum("SPESE", v); }
  rt::Date DATARE() const;
  bool DATARE(const rt::Date& v);
};

// S_RIBA: the workstation's copy of the due dates offered for one flow
// ("s_riba.tdz" of the program folder), no index; rows stay in the order
// they were appended. OK "X" ticks a row; NREC is the due date's record.
class S_RIBA : public data::DataTable {
 public:
  explicit S_RIBA(std::string_view file = {}, bool shared = true, bool readOnly = false);

  double NREC() const { return Num("NREC"); }
  bool NREC(double v) { return PutNum("NREC", v); }
  rt::Date DATA() const;
  bool DATA(const rt::Date& v);
  std::string NDOC() const { return Text("NDOC"); }
  bool NDOC(std::string_view v) { return PutText("NDOC", v); }
  rt::Date DATADOC() const;
  bool DATADOC(const rt::Date& v);
  std::string SOGGETTO() const { return Text("SOGGETTO"); }
  bool SOGGETTO(std::string_view v) { return PutText("SOGGETTO", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  std::string OK() const { return Text("OK"); }
  bool OK(std::string_view v) { return PutText("OK", v); }
  std::string RBOK() const { return Text("RBOK"); }
  bool RBOK(std::string_view v) { return PutText("RBOK", v); }
};

// Opens the work table for exclusive use, removes every row and closes it.
// False when another window or workstation has it open.
bool EmptyWorkTable();

}  // namespace riba

#endif  // ZUBO_RIBA_RIBAFL_H_
