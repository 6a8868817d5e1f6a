// CRECORR: the customers' open credits from counter sales ("crecorr.tdz"
// of the working year): one record per line of a sale closed with the
// payment "CREDITO". A line's amount is PREZZO x QTA x (100 - NSCONTO) /
// 100; discount and deduction lines carry a negative price. Tags "DATA"
// (day, time, customer; selected on opening) and "CLI" (customer, day,
// time). A new year copies the records.
#ifndef ZUBO_TILL_CRECORR_H_
#define ZUBO_TILL_CRECORR_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace till {

class CRECORR : public data::DataTable {
 public:
  explicit CRECORR(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("CRECORR"), file, shared, readOnly) {}

  std::string CLIENTE() const { return Text("CLIENTE"); }
  bool CLIENTE(std::string_view v) { return PutText("CLIENTE", v); }
  rt::Date DATA() const {
    const db::Value v = FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
  std::string ORA() const { return Text("ORA"); }
  bool ORA(std::string_view v) { return PutText("ORA", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string VENDITORE() const { return Text("VENDITORE"); }
  bool VENDITORE(std::string_view v) { return PutText("VENDITORE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string UNITA() const { return Text("UNITA"); }
  bool UNITA(std::string_view v) { return PutText("UNITA", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double PREZZO() const { return Num("PREZZO"); }
  bool PREZZO(double v) { return PutNum("PREZZO", v); }
  std::string SCONTO() const { return Text("SCONTO"); }
  bool SCONTO(std::string_view v) { return PutText("SCONTO", v); }
  double NSCONTO() const { return Num("NSCONTO"); }
  bool NSCONTO(double v) { return PutNum("NSCONTO", v); }
};

}  // namespace till

#endif  // ZUBO_TILL_CRECORR_H_
