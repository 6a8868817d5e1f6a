// VCORRISP: the archive of closed counter sales of the working year
// ("vcorrisp.tdz"). Each closed sale leaves one record per sold line (TR
// blank) and then one closing record (TR "X") with its total, payment and
// buyer; all records of a sale share NVEND, DATA and ORA. Records are only
// appended (closing a sale, the exchange import); readers are the takings
// summaries, the stock recomputation and the counter rebuild. Order
// "DATACOD" is selected on opening; writers lock what they append.
#ifndef ZUBO_TILL_VCORRISP_H_
#define ZUBO_TILL_VCORRISP_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace till {

class VCORRISP : public data::DataTable {
 public:
  explicit VCORRISP(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("VCORRISP"), file, shared, readOnly) {}

  std::string SEDE() const { return Text("SEDE"); }
  bool SEDE(std::string_view v) { return PutText("SEDE", v); }
  std::string NDOC() const { return Text("NDOC"); }
  bool NDOC(std::string_view v) { return PutText("NDOC", v); }
  rt::Date DATA() const {
    const db::Value v = FieldGet("DATA");
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
  bool DATA(const rt::Date& v) { return FieldPut("DATA", db::Value(v)); }
  std::string ORA() const { return Text("ORA"); }
  bool ORA(std::string_view v) { return PutText("ORA", v); }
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
  double T_PREZZO() const { return Num("T_PREZZO"); }
  bool T_PREZZO(double v) { return PutNum("T_PREZZO", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string N_COMP() const { return Text("N_COMP"); }
  bool N_COMP(std::string_view v) { return PutText("N_COMP", v); }
  std::string PAGAMENTO() const { return Text("PAGAMENTO"); }
  bool PAGAMENTO(std::string_view v) { return PutText("PAGAMENTO", v); }
  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string NVEND() const { return Text("NVEND"); }
  bool NVEND(std::string_view v) { return PutText("NVEND", v); }
  std::string TR() const { return Text("TR"); }
  bool TR(std::string_view v) { return PutText("TR", v); }
  std::string CF() const { return Text("CF"); }
  bool CF(std::string_view v) { return PutText("CF", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  double NOPAG() const { return Num("NOPAG"); }
  bool NOPAG(double v) { return PutNum("NOPAG", v); }
  std::string COMPROT() const { return Text("COMPROT"); }
  bool COMPROT(std::string_view v) { return PutText("COMPROT", v); }
  std::string COMINF() const { return Text("COMINF"); }
  bool COMINF(std::string_view v) { return PutText("COMINF", v); }
  std::string STATO() const { return Text("STATO"); }
  bool STATO(std::string_view v) { return PutText("STATO", v); }
  std::string ST2() const { return Text("ST2"); }
  bool ST2(std::string_view v) { return PutText("ST2", v); }
  std::string SP() const { return Text("SP"); }
  bool SP(std::string_view v) { return PutText("SP", v); }

};

}  // namespace till

#endif  // ZUBO_TILL_VCORRISP_H_
