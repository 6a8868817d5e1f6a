// ITEMS: the item master of the working year ("items.tdz"): items,
// services, products and complex items with their units, VAT code, four
// price lists, running stock totals, purchase and sale statistics, size/
// colour and production data. Order "CODICE" is selected on opening; the
// table takes no automatic locks (every writer locks what it changes).
#ifndef ZUBO_ITEMS_CORE_ITEMS_H_
#define ZUBO_ITEMS_CORE_ITEMS_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace items {

// Gives each column a pair of overloads with the column's own name: without an argument it reads
// the current record, with one it writes to it. All of them go through the base table by field
// name, so the quoted name must match the table definition and a misspelt one is not caught by the
// compiler. Setters hand back the result of the base call. Adding a record takes the order Append,
// setters, Commit, Unlock, since this class takes no locks for the caller.
class ITEMS : public data::DataTable {
 public:
  // The table definition is dereferenced before the base is built, so "ITEMS" has to be among the
  // known tables. The defaults open the table shared and writable; a pure reader such as LCOIT
  // passes true for readOnly. Being explicit, the constructor keeps a plain text from silently
  // turning into an opened table.
  explicit ITEMS(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("ITEMS"), file, shared, readOnly) {}

  std::string CODICE() const { return Text("CODICE"); }
  // Stores the text as given: no alignment or duplicate check happens here. Pass a code that has
  // been through ITCODE or NEWCIT, because "7" and the same 7 behind eleven blanks are different
  // texts.
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string MOD() const { return Text("MOD"); }
  bool MOD(std::string_view v) { return PutText("MOD", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string UNITA() const { return Text("UNITA"); }
  bool UNITA(std::string_view v) { return PutText("UNITA", v); }
  double UCONV() const { return Num("UCONV"); }
  bool UCONV(double v) { return PutNum("UCONV", v); }
  std::string UNITA2() const { return Text("UNITA2"); }
  bool UNITA2(std::string_view v) { return PutText("UNITA2", v); }
  double GIACENZA() const { return Num("GIACENZA"); }
  // The number goes to the base as it is, without rounding to the configured quantity decimals;
  // those only shape the spec that ITEMS_FieldSpec gives to windows.
  bool GIACENZA(double v) { return PutNum("GIACENZA", v); }
  // In ITEMS_FieldSpec this field keeps its stored width and decimals, while VALOR_M follows the
  // price setting. The two can therefore show different numbers of decimals in one window.
  double VALORE() const { return Num("VALORE"); }
  bool VALORE(double v) { return PutNum("VALORE", v); }
  double VALOR_M() const { return Num("VALOR_M"); }
  bool VALOR_M(double v) { return PutNum("VALOR_M", v); }
  double QTA_ORD() const { return Num("QTA_ORD"); }
  bool QTA_ORD(double v) { return PutNum("QTA_ORD", v); }
  double QTA_PRE() const { return Num("QTA_PRE"); }
  bool QTA_PRE(double v) { return PutNum("QTA_PRE", v); }
  double COSTO_ULT() const { return Num("COSTO_ULT"); }
  bool COSTO_ULT(double v) { return PutNum("COSTO_ULT", v); }
  rt::Date ULT_ACQ() const { return DateOf("ULT_ACQ"); }
  // Dates have no Put helper like texts and numbers, so the value is wrapped in a db::Value and
  // written by the general FieldPut.
  bool ULT_ACQ(const rt::Date& v) { return FieldPut("ULT_ACQ", db::Value(v)); }
  std::string NDOC_A() const { return Text("NDOC_A"); }
  bool NDOC_A(std::string_view v) { return PutText("NDOC_A", v); }
  double VEND_ULT() const { return Num("VEND_ULT"); }
  bool VEND_ULT(double v) { return PutNum("VEND_ULT", v); }
  rt::Date ULT_VEND() const { return DateOf("ULT_VEND"); }
  bool ULT_VEND(const rt::Date& v) { return FieldPut("ULT_VEND", db::Value(v)); }
  std::string NDOC_V() const { return Text("NDOC_V"); }
  bool NDOC_V(std::string_view v) { return PutText("NDOC_V", v); }
  double QTA_ACQ() const { return Num("QTA_ACQ"); }
  bool QTA_ACQ(double v) { return PutNum("QTA_ACQ", v); }
  double TOT_ACQ() const { return Num("TOT_ACQ"); }
  bool TOT_ACQ(double v) { return PutNum("TOT_ACQ", v); }
  // The averages COSTO_MED and VEND_MED and the totals TOT_ACQ and TOT_VEND are outside the price
  // setting too and are shown as stored, unlike COSTO_ULT and VEND_ULT.
  double COSTO_MED() const { return Num("COSTO_MED"); }
  bool COSTO_MED(double v) { return PutNum("COSTO_MED", v); }
  double QTA_VEND() const { return Num("QTA_VEND"); }
  bool QTA_VEND(double v) { return PutNum("QTA_VEND", v); }
  double TOT_VEND() const { return Num("TOT_VEND"); }
  bool TOT_VEND(double v) { return PutNum("TOT_VEND", v); }
  double VEND_MED() const { return Num("VEND_MED"); }
  bool VEND_MED(double v) { return PutNum("VEND_MED", v); }
  double GIACENZA_M() const { return Num("GIACENZA_M"); }
  bool GIACENZA_M(double v) { return PutNum("GIACENZA_M", v); }
  // The four price lists are separate fields, each with its own pair; ITEMS_FieldSpec names all
  // four, so a further list would need an entry there to follow the price setting.
  double LISTINO1() const { return Num("LISTINO1"); }
  bool LISTINO1(double v) { return PutNum("LISTINO1", v); }
  double LISTINO2() const { return Num("LISTINO2"); }
  bool LISTINO2(double v) { return PutNum("LISTINO2", v); }
  double LISTINO3() const { return Num("LISTINO3"); }
  bool LISTINO3(double v) { return PutNum("LISTINO3", v); }
  double LISTINO4() const { return Num("LISTINO4"); }
  bool LISTINO4(double v) { return PutNum("LISTINO4", v); }
  std::string FORN_PRE() const { return Text("FORN_PRE"); }
  bool FORN_PRE(std::string_view v) { return PutText("FORN_PRE", v); }
  std::string COD_FOR() const { return Text("COD_FOR"); }
  bool COD_FOR(std::string_view v) { return PutText("COD_FOR", v); }
  std::string TIPO() const { return Text("TIPO"); }
  // Expects one of the kKind texts declared after the class; the value is not checked against them
  // here.
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
  std::string COD_M() const { return Text("COD_M"); }
  bool COD_M(std::string_view v) { return PutText("COD_M", v); }
  std::string COD_T() const { return Text("COD_T"); }
  bool COD_T(std::string_view v) { return PutText("COD_T", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double ALI_IVA() const { return Num("ALI_IVA"); }
  bool ALI_IVA(double v) { return PutNum("ALI_IVA", v); }
  bool H() const { return Flag("H"); }
  // The argument is a real bool. A string literal would convert to true whatever it says, so a
  // stored letter must be turned into a bool before the call.
  bool H(bool v) { return PutFlag("H", v); }
  std::string DURATA() const { return Text("DURATA"); }
  bool DURATA(std::string_view v) { return PutText("DURATA", v); }
  double OREST() const { return Num("OREST"); }
  bool OREST(double v) { return PutNum("OREST", v); }
  std::string OPERATORE() const { return Text("OPERATORE"); }
  bool OPERATORE(std::string_view v) { return PutText("OPERATORE", v); }
  std::string MACCHINA() const { return Text("MACCHINA"); }
  bool MACCHINA(std::string_view v) { return PutText("MACCHINA", v); }
  std::string UTENSILE() const { return Text("UTENSILE"); }
  bool UTENSILE(std::string_view v) { return PutText("UTENSILE", v); }
  bool AUTOC() const { return Flag("AUTOC"); }
  bool AUTOC(bool v) { return PutFlag("AUTOC", v); }
  std::string CODTC() const { return Text("CODTC"); }
  bool CODTC(std::string_view v) { return PutText("CODTC", v); }
  std::string TTG() const { return Text("TTG"); }
  bool TTG(std::string_view v) { return PutText("TTG", v); }
  std::string TG() const { return Text("TG"); }
  bool TG(std::string_view v) { return PutText("TG", v); }
  std::string TCOL() const { return Text("TCOL"); }
  bool TCOL(std::string_view v) { return PutText("TCOL", v); }
  std::string COL() const { return Text("COL"); }
  bool COL(std::string_view v) { return PutText("COL", v); }
  std::string STAG() const { return Text("STAG"); }
  bool STAG(std::string_view v) { return PutText("STAG", v); }
  std::string NO_V() const { return Text("NO_V"); }
  bool NO_V(std::string_view v) { return PutText("NO_V", v); }
  std::string DEXT() const { return Text("DEXT"); }
  bool DEXT(std::string_view v) { return PutText("DEXT", v); }

 private:
  // Reads through the general FieldGet and unpacks the result. A value that holds no date gives a
  // default-built rt::Date instead of an exception, so callers need no check before reading
  // ULT_ACQ or ULT_VEND.
  rt::Date DateOf(std::string_view field) const {
    const db::Value v = FieldGet(field);
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
};

// Item kinds as TIPO stores them.
inline constexpr char kKindItem[] = "I";
// The letters do not follow the English names: P is a service and B a product. Compare them with
// the std::string from TIPO(), which compares text; two of these arrays compared with == would
// compare addresses.
inline constexpr char kKindService[] = "P";
inline constexpr char kKindProduct[] = "B";
inline constexpr char kKindComplex[] = "C";

}  // namespace items

#endif  // ZUBO_ITEMS_CORE_ITEMS_H_
