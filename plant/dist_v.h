// DIST_V: the structure tree of every product ("dist_v.tdz" in the year
// folder): one record per node, IDENTI unique within a product, PROPRI the
// parent's IDENTI (kRootParent for a node right under the product). Ids are
// whole numbers right-aligned in 12 characters, so text order is numeric
// order. No automatic locks: every writer locks what it changes.
#ifndef ZUBO_PLANT_DIST_V_H_
#define ZUBO_PLANT_DIST_V_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

// The parent value of a node right under the product: the number 0 in the
// identifiers' format (right-aligned in 12, padded to 20).
inline constexpr char kRootParent[] = "           0        ";
// A step's operator, machine or tool when none is assigned.
inline constexpr char kNoResource[] = "     ----------";

class DIST_V : public data::DataTable {
 public:
  explicit DIST_V(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("DIST_V"), file, shared, readOnly) {}

  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string COMPON() const { return Text("COMPON"); }
  bool COMPON(std::string_view v) { return PutText("COMPON", v); }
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

#endif  // ZUBO_PLANT_DIST_V_H_
