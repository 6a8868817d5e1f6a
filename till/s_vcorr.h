// S_VCORR: the workstation's open counter sales ("s_vcorr.tdz" in the
// program folder). Sale lines (NO_V blank) carry the operator's name in
// VENDITORE and a mark in O: blank ordinary, "Y" return, "S" discount on
// the total, "U" deduction. One reservation row per operator holding a
// till (NO_V "X", O "Z"). Tags: NOV (VENDITORE+NO_V+O), COMP, TOT (O). The
// table is opened without an index check: the start-up check rebuilds it.
#ifndef ZUBO_TILL_S_VCORR_H_
#define ZUBO_TILL_S_VCORR_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace till {

class S_VCORR : public data::DataTable {
 public:
  explicit S_VCORR(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_VCORR"), file, shared, readOnly) {}

  std::string NUMVEN() const { return Text("NUMVEN"); }
  bool NUMVEN(std::string_view v) { return PutText("NUMVEN", v); }
  rt::Date DATA() const {
    const db::Value v = FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
  std::string VENDITORE() const { return Text("VENDITORE"); }
  bool VENDITORE(std::string_view v) { return PutText("VENDITORE", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string UNITA() const { return Text("UNITA"); }
  bool UNITA(std::string_view v) { return PutText("UNITA", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double GIACENZA() const { return Num("GIACENZA"); }
  bool GIACENZA(double v) { return PutNum("GIACENZA", v); }
  double VALORE() const { return Num("VALORE"); }
  bool VALORE(double v) { return PutNum("VALORE", v); }
  double PREZZO() const { return Num("PREZZO"); }
  bool PREZZO(double v) { return PutNum("PREZZO", v); }
  std::string SCONTO() const { return Text("SCONTO"); }
  bool SCONTO(std::string_view v) { return PutText("SCONTO", v); }
  double NSCONTO() const { return Num("NSCONTO"); }
  bool NSCONTO(double v) { return PutNum("NSCONTO", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string N_COMP() const { return Text("N_COMP"); }
  bool N_COMP(std::string_view v) { return PutText("N_COMP", v); }
  std::string CLIENTE() const { return Text("CLIENTE"); }
  bool CLIENTE(std::string_view v) { return PutText("CLIENTE", v); }
  std::string PAGAMENTO() const { return Text("PAGAMENTO"); }
  bool PAGAMENTO(std::string_view v) { return PutText("PAGAMENTO", v); }
  std::string NO_V() const { return Text("NO_V"); }
  bool NO_V(std::string_view v) { return PutText("NO_V", v); }
  std::string O() const { return Text("O"); }
  bool O(std::string_view v) { return PutText("O", v); }
};

}  // namespace till

#endif  // ZUBO_TILL_S_VCORR_H_
