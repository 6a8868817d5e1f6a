// The print work tables of the program folder: one document at a time, its
// header (S_FATT), its printed rows (S_FATT_C) and its VAT summary (S_IVA_F),
// as the document printer fills them and the invoice library, the e-invoice
// writer and the invoice reports read them. No tags of their own: the
// printer builds them for each run.
#pragma once

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace documents {

// A date field of the current record; the empty date when blank.
inline rt::Date DateOf(const data::DataTable& t, std::string_view field) {
  // FieldGet gives a variant, and get_if yields null unless it holds a date, so a blank field or
  // one of another type ends as the empty date instead of throwing as std::get would. The local v
  // has to outlive d, which points into it.
  const db::Value v = t.FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

// Typed access to the header record. Each field is a pair of overloads under one name: without an
// argument it reads, with one it writes and hands back the result of the put. So t.NUMDOC() reads
// and t.NUMDOC("12") stores. The field name inside the string must match the table definition,
// which the compiler can't check, and both halves of a pair must use the same kind of value: text,
// number, flag or date.
class S_FATT : public data::DataTable {
 public:
  // The definition is looked up by name and dereferenced at once, so it has to exist before an
  // object is made. By default the table is opened shared and writable. The arguments are
  // positional: a read-only user must spell out the file and the shared flag first, as in S_FATT
  // t(file, true, true). The explicit keyword keeps a bare file name from silently turning into a
  // table.
  explicit S_FATT(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_FATT"), file, shared, readOnly) {}
  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  // Dates are read through DateOf and written as a db::Value holding an rt::Date. A blank field
  // therefore comes back as the empty date, not as an error, and the caller has to allow for it.
  rt::Date DATAPROT() const { return DateOf(*this, "DATAPROT"); }
  bool DATAPROT(const rt::Date& v) { return FieldPut("DATAPROT", db::Value(v)); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  rt::Date DATADOC() const { return DateOf(*this, "DATADOC"); }
  bool DATADOC(const rt::Date& v) { return FieldPut("DATADOC", db::Value(v)); }
  std::string NM() const { return Text("NM"); }
  bool NM(std::string_view v) { return PutText("NM", v); }
  std::string RAG_SOC() const { return Text("RAG_SOC"); }
  bool RAG_SOC(std::string_view v) { return PutText("RAG_SOC", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string CAP() const { return Text("CAP"); }
  bool CAP(std::string_view v) { return PutText("CAP", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  std::string PROV() const { return Text("PROV"); }
  bool PROV(std::string_view v) { return PutText("PROV", v); }
  // PIVAN and PIVA are two separate text fields whose names differ by one letter. Mixing them up
  // compiles, and writing one leaves the other as it was.
  std::string PIVAN() const { return Text("PIVAN"); }
  bool PIVAN(std::string_view v) { return PutText("PIVAN", v); }
  std::string PIVA() const { return Text("PIVA"); }
  bool PIVA(std::string_view v) { return PutText("PIVA", v); }
  std::string CF() const { return Text("CF"); }
  bool CF(std::string_view v) { return PutText("CF", v); }
  std::string DESTINAT() const { return Text("DESTINAT"); }
  bool DESTINAT(std::string_view v) { return PutText("DESTINAT", v); }
  // The field is spelled without the final O of INDIRIZZO. Keep the string as it is, or the lookup
  // asks for a field of another name.
  std::string D_INDIRIZZ() const { return Text("D_INDIRIZZ"); }
  bool D_INDIRIZZ(std::string_view v) { return PutText("D_INDIRIZZ", v); }
  std::string D_CAP() const { return Text("D_CAP"); }
  bool D_CAP(std::string_view v) { return PutText("D_CAP", v); }
  std::string D_CITTA() const { return Text("D_CITTA"); }
  bool D_CITTA(std::string_view v) { return PutText("D_CITTA", v); }
  std::string D_PROV() const { return Text("D_PROV"); }
  bool D_PROV(std::string_view v) { return PutText("D_PROV", v); }
  // Amounts travel as double, so round to cents before comparing sums: 0.1 + 0.2 is not equal to
  // 0.3 in binary. The setter takes the value as given and does no rounding at this level.
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  double IMPORTO_S() const { return Num("IMPORTO_S"); }
  bool IMPORTO_S(double v) { return PutNum("IMPORTO_S", v); }
  double IVA_S() const { return Num("IVA_S"); }
  bool IVA_S(double v) { return PutNum("IVA_S", v); }
  double SCONTO() const { return Num("SCONTO"); }
  bool SCONTO(double v) { return PutNum("SCONTO", v); }
  double COSTOT() const { return Num("COSTOT"); }
  bool COSTOT(double v) { return PutNum("COSTOT", v); }
  double MATER() const { return Num("MATER"); }
  bool MATER(double v) { return PutNum("MATER", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  double NOCOS() const { return Num("NOCOS"); }
  bool NOCOS(double v) { return PutNum("NOCOS", v); }
  double CONOCOS() const { return Num("CONOCOS"); }
  bool CONOCOS(double v) { return PutNum("CONOCOS", v); }
  double SPESE() const { return Num("SPESE"); }
  bool SPESE(double v) { return PutNum("SPESE", v); }
  double COSPE() const { return Num("COSPE"); }
  bool COSPE(double v) { return PutNum("COSPE", v); }
  double FMAG() const { return Num("FMAG"); }
  bool FMAG(double v) { return PutNum("FMAG", v); }
  std::string PAGAMENTO() const { return Text("PAGAMENTO"); }
  bool PAGAMENTO(std::string_view v) { return PutText("PAGAMENTO", v); }
  std::string BANCA() const { return Text("BANCA"); }
  bool BANCA(std::string_view v) { return PutText("BANCA", v); }
  std::string AGENZIA() const { return Text("AGENZIA"); }
  bool AGENZIA(std::string_view v) { return PutText("AGENZIA", v); }
  rt::Date DATA_TRA() const { return DateOf(*this, "DATA_TRA"); }
  bool DATA_TRA(const rt::Date& v) { return FieldPut("DATA_TRA", db::Value(v)); }
  // Text, unlike the date beside it, so the two can't be joined into one moment without parsing
  // this one first.
  std::string ORA_TRA() const { return Text("ORA_TRA"); }
  bool ORA_TRA(std::string_view v) { return PutText("ORA_TRA", v); }
  // A text field, as is PESO below. Parse it before adding or ordering: compared as strings, "10"
  // comes before "9".
  std::string N_COLLI() const { return Text("N_COLLI"); }
  bool N_COLLI(std::string_view v) { return PutText("N_COLLI", v); }
  std::string ASPETTO() const { return Text("ASPETTO"); }
  bool ASPETTO(std::string_view v) { return PutText("ASPETTO", v); }
  std::string PESO() const { return Text("PESO"); }
  bool PESO(std::string_view v) { return PutText("PESO", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
  std::string STATO() const { return Text("STATO"); }
  bool STATO(std::string_view v) { return PutText("STATO", v); }
  rt::Date DPAG() const { return DateOf(*this, "DPAG"); }
  bool DPAG(const rt::Date& v) { return FieldPut("DPAG", db::Value(v)); }
  std::string VETT() const { return Text("VETT"); }
  bool VETT(std::string_view v) { return PutText("VETT", v); }
  // The one logical field of the header. Hand the setter a real bool: a string literal would
  // convert as a pointer and count as true, even "N" or "".
  bool LDSCO() const { return Flag("LDSCO"); }
  bool LDSCO(bool v) { return PutFlag("LDSCO", v); }
  std::string INFOC() const { return Text("INFOC"); }
  bool INFOC(std::string_view v) { return PutText("INFOC", v); }
  // Being text, a value such as "00012" can keep its leading zeros; a detour through a number
  // would lose them.
  std::string NPROGPA() const { return Text("NPROGPA"); }
  bool NPROGPA(std::string_view v) { return PutText("NPROGPA", v); }
  std::string CODPA() const { return Text("CODPA"); }
  bool CODPA(std::string_view v) { return PutText("CODPA", v); }
  std::string SPAY() const { return Text("SPAY"); }
  bool SPAY(std::string_view v) { return PutText("SPAY", v); }
  std::string TPAGPA() const { return Text("TPAGPA"); }
  bool TPAGPA(std::string_view v) { return PutText("TPAGPA", v); }
  std::string MPAGPA() const { return Text("MPAGPA"); }
  bool MPAGPA(std::string_view v) { return PutText("MPAGPA", v); }
  std::string IBANPA() const { return Text("IBANPA"); }
  bool IBANPA(std::string_view v) { return PutText("IBANPA", v); }
  std::string TIPOF() const { return Text("TIPOF"); }
  bool TIPOF(std::string_view v) { return PutText("TIPOF", v); }
};

// Typed access to the printed rows, with the same read and write pairs as S_FATT. NUMPROT is text
// in all three tables, so matching a row to its header is a string comparison, in which "12" and
// "0012" differ.
class S_FATT_C : public data::DataTable {
 public:
  // Only the definition name sets this constructor apart from those of the other two tables. A
  // wrong name here would compile and then give the object another table's fields.
  explicit S_FATT_C(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_FATT_C"), file, shared, readOnly) {}
  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string DDT_NUM() const { return Text("DDT_NUM"); }
  bool DDT_NUM(std::string_view v) { return PutText("DDT_NUM", v); }
  rt::Date DDT_DATA() const { return DateOf(*this, "DDT_DATA"); }
  bool DDT_DATA(const rt::Date& v) { return FieldPut("DDT_DATA", db::Value(v)); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string COD_FOR() const { return Text("COD_FOR"); }
  bool COD_FOR(std::string_view v) { return PutText("COD_FOR", v); }
  std::string UNITA() const { return Text("UNITA"); }
  bool UNITA(std::string_view v) { return PutText("UNITA", v); }
  // The setter accepts a whole number as well, since it converts to double: QTA(3) stores 3.0,
  // while QTA() with nothing in the brackets reads.
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double COSTO_C() const { return Num("COSTO_C"); }
  bool COSTO_C(double v) { return PutNum("COSTO_C", v); }
  double COSTO_S() const { return Num("COSTO_S"); }
  bool COSTO_S(double v) { return PutNum("COSTO_S", v); }
  double PREZZO() const { return Num("PREZZO"); }
  bool PREZZO(double v) { return PutNum("PREZZO", v); }
  // Three discount fields stand close together: SCONTOR is text, NSCONTO and SCONTO are numbers.
  // None is derived from another here, so code that changes one must store the others itself if
  // they are to agree.
  std::string SCONTOR() const { return Text("SCONTOR"); }
  bool SCONTOR(std::string_view v) { return PutText("SCONTOR", v); }
  double NSCONTO() const { return Num("NSCONTO"); }
  bool NSCONTO(double v) { return PutNum("NSCONTO", v); }
  // The code is text and the rate in ALI_IVA a number. S_IVA_F has both fields with the same
  // types, so rows and summary lines can be matched without conversion.
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  double SCONTO() const { return Num("SCONTO"); }
  bool SCONTO(double v) { return PutNum("SCONTO", v); }
  std::string M() const { return Text("M"); }
  bool M(std::string_view v) { return PutText("M", v); }
  // Numbers come back as double, so use as a record number needs a cast. Nothing is lost on the
  // way, as a double holds every 32-bit whole number exactly.
  double N_REC() const { return Num("N_REC"); }
  bool N_REC(double v) { return PutNum("N_REC", v); }
  std::string OPER() const { return Text("OPER"); }
  bool OPER(std::string_view v) { return PutText("OPER", v); }
  std::string PAG() const { return Text("PAG"); }
  bool PAG(std::string_view v) { return PutText("PAG", v); }
  std::string ORDEA() const { return Text("ORDEA"); }
  bool ORDEA(std::string_view v) { return PutText("ORDEA", v); }
  // NPROT2, NDOC2 and DATA2 have the types of NUMPROT, NUMDOC and DATADOC in the header: text,
  // text and date.
  std::string NPROT2() const { return Text("NPROT2"); }
  bool NPROT2(std::string_view v) { return PutText("NPROT2", v); }
  std::string NDOC2() const { return Text("NDOC2"); }
  bool NDOC2(std::string_view v) { return PutText("NDOC2", v); }
  rt::Date DATA2() const { return DateOf(*this, "DATA2"); }
  bool DATA2(const rt::Date& v) { return FieldPut("DATA2", db::Value(v)); }
  std::string DESCRC() const { return Text("DESCRC"); }
  bool DESCRC(std::string_view v) { return PutText("DESCRC", v); }
  // PREZZPA and QTAPA are stored apart from PREZZO and QTA. A new value in QTA is not carried over
  // to QTAPA by these setters, so whoever fills the row writes both.
  double PREZZPA() const { return Num("PREZZPA"); }
  bool PREZZPA(double v) { return PutNum("PREZZPA", v); }
  double QTAPA() const { return Num("QTAPA"); }
  bool QTAPA(double v) { return PutNum("QTAPA", v); }
  std::string CIVAPA() const { return Text("CIVAPA"); }
  bool CIVAPA(std::string_view v) { return PutText("CIVAPA", v); }
  // The number among its neighbours: CIVAPA, IVANAT and IVADES are text, so this one alone goes
  // through Num and PutNum.
  double IVAPA() const { return Num("IVAPA"); }
  bool IVAPA(double v) { return PutNum("IVAPA", v); }
  std::string IVANAT() const { return Text("IVANAT"); }
  bool IVANAT(std::string_view v) { return PutText("IVANAT", v); }
  std::string IVADES() const { return Text("IVADES"); }
  bool IVADES(std::string_view v) { return PutText("IVADES", v); }
  double NRI() const { return Num("NRI"); }
  bool NRI(double v) { return PutNum("NRI", v); }
};

// Typed access to the VAT summary, again by read and write pairs. COD_IVA, DESCRIZ and ALI_IVA
// also exist in S_FATT_C; the object they are called on decides which table is touched.
class S_IVA_F : public data::DataTable {
 public:
  // Same defaults as the other two tables: shared and writable unless the caller says otherwise.
  explicit S_IVA_F(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_IVA_F"), file, shared, readOnly) {}
  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  // The taxable amount and the tax are written separately, and neither setter works out the other.
  // For 100.00 at a rate of 22 the filler has to store both 100.00 and 22.00.
  double IMPONIBILE() const { return Num("IMPONIBILE"); }
  bool IMPONIBILE(double v) { return PutNum("IMPONIBILE", v); }
  double IVA() const { return Num("IVA"); }
  bool IVA(double v) { return PutNum("IVA", v); }
  std::string NAT() const { return Text("NAT"); }
  bool NAT(std::string_view v) { return PutText("NAT", v); }
};

}  // namespace documents
