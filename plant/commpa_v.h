// COMMPA_V: the job orders' own copies of the bill-of-materials tree
// ("commpa_v.tdz" + memo), one record per node; CODICE is the job order's
// NPROT padded to 20. Order "CODPRO" (descending) is selected on opening.
#ifndef ZUBO_PLANT_COMMPA_V_H_
#define ZUBO_PLANT_COMMPA_V_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

// Offers the same accessors, with the same types, as DIST_V, so code that copies a product's tree
// into a job order can go field by field. A field added to one class must be added to the other to
// keep that true.
class COMMPA_V : public data::DataTable {
 public:
  // Opens shared and writable unless told otherwise. "COMMPA_V" must be among the table
  // definitions before the first object is made.
  explicit COMMPA_V(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("COMMPA_V"), file, shared, readOnly) {}

  // The 12 characters of NPROT are followed by 8 blanks here, so a bare NPROT does not compare
  // equal to this text.
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string COMPON() const { return Text("COMPON"); }
  bool COMPON(std::string_view v) { return PutText("COMPON", v); }
  // Links the node to its parent by the parent's IDENTI, as in DIST_V. Changing an IDENTI
  // therefore means changing the PROPRI of its children too, or they lose their place in the tree.
  std::string PROPRI() const { return Text("PROPRI"); }
  bool PROPRI(std::string_view v) { return PutText("PROPRI", v); }
  std::string IDENTI() const { return Text("IDENTI"); }
  bool IDENTI(std::string_view v) { return PutText("IDENTI", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string PNUM() const { return Text("PNUM"); }
  bool PNUM(std::string_view v) { return PutText("PNUM", v); }
  std::string OGGETTO() const { return Text("OGGETTO"); }
  bool OGGETTO(std::string_view v) { return PutText("OGGETTO", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  bool H() const { return Flag("H"); }
  // Takes a real bool: a string literal passed here would convert silently to true, whatever its
  // text.
  bool H(bool v) { return PutFlag("H", v); }
  std::string UM() const { return Text("UM"); }
  bool UM(std::string_view v) { return PutText("UM", v); }
  double QTA() const { return Num("QTA"); }
  bool QTA(double v) { return PutNum("QTA", v); }
  double QTOT() const { return Num("QTOT"); }
  bool QTOT(double v) { return PutNum("QTOT", v); }
  double OREST() const { return Num("OREST"); }
  bool OREST(double v) { return PutNum("OREST", v); }
  double ORA() const { return Num("ORA"); }
  bool ORA(double v) { return PutNum("ORA", v); }
  // Text, unlike the numeric ORA and OREST beside it, so it must be converted before any sum.
  std::string DURATA() const { return Text("DURATA"); }
  bool DURATA(std::string_view v) { return PutText("DURATA", v); }
  std::string ORDL() const { return Text("ORDL"); }
  bool ORDL(std::string_view v) { return PutText("ORDL", v); }
  double QTAL() const { return Num("QTAL"); }
  bool QTAL(double v) { return PutNum("QTAL", v); }
  std::string OPERATORE() const { return Text("OPERATORE"); }
  bool OPERATORE(std::string_view v) { return PutText("OPERATORE", v); }
  std::string MACCHINA() const { return Text("MACCHINA"); }
  bool MACCHINA(std::string_view v) { return PutText("MACCHINA", v); }
  std::string UTENSILE() const { return Text("UTENSILE"); }
  bool UTENSILE(std::string_view v) { return PutText("UTENSILE", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_COMMPA_V_H_
