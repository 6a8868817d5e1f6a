// MACCOP: the operators of the workshop ("maccop.tdz" in the year folder),
// with the standard hours one worked hour of each counts for.
#ifndef ZUBO_PLANT_MACCOP_H_
#define ZUBO_PLANT_MACCOP_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace plant {

// The accessors only pass values to and from the current record, so the caller must first position
// the table on the right operator.
class MACCOP : public data::DataTable {
 public:
  // Looks the layout up by the name "MACCOP", which must be defined beforehand as the pointer is
  // dereferenced directly.
  explicit MACCOP(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("MACCOP"), file, shared, readOnly) {}

  std::string COD() const { return Text("COD"); }
  bool COD(std::string_view v) { return PutText("COD", v); }
  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string QUALIF() const { return Text("QUALIF"); }
  bool QUALIF(std::string_view v) { return PutText("QUALIF", v); }
  double COSTO() const { return Num("COSTO"); }
  bool COSTO(double v) { return PutNum("COSTO", v); }
  double OREST() const { return Num("OREST"); }
  bool OREST(double v) { return PutNum("OREST", v); }
  // Text in this table, while the field of the same name in MACCUT is a number. Code shared by
  // both tables can't treat them alike, and a sum needs a conversion first.
  std::string ORETOT() const { return Text("ORETOT"); }
  bool ORETOT(std::string_view v) { return PutText("ORETOT", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string PROV() const { return Text("PROV"); }
  bool PROV(std::string_view v) { return PutText("PROV", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  std::string TEL() const { return Text("TEL"); }
  bool TEL(std::string_view v) { return PutText("TEL", v); }
};

}  // namespace plant

#endif  // ZUBO_PLANT_MACCOP_H_
