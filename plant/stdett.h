// STDETT: the rows of the work sheets ("stdett.tdz"), a processing step with
// its time or quantity, or an expense; each carries what it was priced with.
// Order "DOC" (COMPROT+NUMDOC: one sheet's rows) is selected on opening;
// "OPERD" (OPER+DTOS(DATAPROT)) gathers an operator's rows of one day.
#ifndef ZUBO_PLANT_STDETT_H_
#define ZUBO_PLANT_STDETT_H_

#include <string>
#include <string_view>
#include <variant>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace plant {

// Gives typed access to the fields of the record the table stands on. The getters read through
// Text, Num, Flag or FieldGet by field name, and the setters of the same name write through the
// matching Put call and return its result. The class holds no data of its own, so moving the table
// changes what the getters return, and a caller must be on the intended row before writing.
class STDETT : public data::DataTable {
 public:
  // The result of FindTable is dereferenced at once, so a table definition named "STDETT" must
  // exist before an object is built. By default the table opens shared and writable.
  explicit STDETT(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("STDETT"), file, shared, readOnly) {}

  std::string NUMDOC() const { return Text("NUMDOC"); }
  // Together with COMPROT this places the row in its sheet under order "DOC", so a new row needs
  // both to be found there.
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  rt::Date DATAPROT() const {
    const db::Value v = FieldGet("DATAPROT");
    // The pointer looks into the local v, so the date is copied out before v goes. A value that
    // holds no date gives a default rt::Date.
    const auto* d = std::get_if<rt::Date>(&v);
    return d ? *d : rt::Date();
  }
  // The day is part of order "OPERD", so a changed date moves the row to another day of its
  // operator.
  bool DATAPROT(const rt::Date& v) { return FieldPut("DATAPROT", db::Value(v)); }
  std::string COMPROT() const { return Text("COMPROT"); }
  bool COMPROT(std::string_view v) { return PutText("COMPROT", v); }
  std::string SPESE() const { return Text("SPESE"); }
  bool SPESE(std::string_view v) { return PutText("SPESE", v); }
  std::string OGGETTO() const { return Text("OGGETTO"); }
  bool OGGETTO(std::string_view v) { return PutText("OGGETTO", v); }
  std::string COMPON() const { return Text("COMPON"); }
  bool COMPON(std::string_view v) { return PutText("COMPON", v); }
  std::string LAVORAZ() const { return Text("LAVORAZ"); }
  bool LAVORAZ(std::string_view v) { return PutText("LAVORAZ", v); }
  std::string OPER() const { return Text("OPER"); }
  bool OPER(std::string_view v) { return PutText("OPER", v); }
  std::string MACCH() const { return Text("MACCH"); }
  bool MACCH(std::string_view v) { return PutText("MACCH", v); }
  std::string UTEN() const { return Text("UTEN"); }
  bool UTEN(std::string_view v) { return PutText("UTEN", v); }
  std::string ORE() const { return Text("ORE"); }
  // ORE is text here, while STATIN's ORE and this table's OREST, OREOP and ORESTRA are numbers, so
  // it must be converted before any sum.
  bool ORE(std::string_view v) { return PutText("ORE", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double OREST() const { return Num("OREST"); }
  bool OREST(double v) { return PutNum("OREST", v); }
  bool AUTOC() const { return Flag("AUTOC"); }
  // Both overloads return bool: AUTOC() is the stored flag, AUTOC(false) tells whether storing
  // false worked. H and PERC follow the same pattern.
  bool AUTOC(bool v) { return PutFlag("AUTOC", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  bool H() const { return Flag("H"); }
  bool H(bool v) { return PutFlag("H", v); }
  double OREOP() const { return Num("OREOP"); }
  bool OREOP(double v) { return PutNum("OREOP", v); }
  double COSTO_B() const { return Num("COSTO_B"); }
  bool COSTO_B(double v) { return PutNum("COSTO_B", v); }
  double ORESTRA() const { return Num("ORESTRA"); }
  bool ORESTRA(double v) { return PutNum("ORESTRA", v); }
  double COSTO_S() const { return Num("COSTO_S"); }
  bool COSTO_S(double v) { return PutNum("COSTO_S", v); }
  std::string ADDIZ() const { return Text("ADDIZ"); }
  bool ADDIZ(std::string_view v) { return PutText("ADDIZ", v); }
  bool PERC() const { return Flag("PERC"); }
  bool PERC(bool v) { return PutFlag("PERC", v); }
  double ADDC() const { return Num("ADDC"); }
  bool ADDC(double v) { return PutNum("ADDC", v); }
  double COSTO_A() const { return Num("COSTO_A"); }
  bool COSTO_A(double v) { return PutNum("COSTO_A", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_STDETT_H_
