// COMMESSE: the job orders of the working year ("commesse.tdz"), one header
// record per job order keyed by NPROT (two digits of the year, then the
// counter's number right-aligned in 10). Order "PROT" is selected on opening.
#ifndef ZUBO_PLANT_COMMESSE_H_
#define ZUBO_PLANT_COMMESSE_H_

#include <string>
#include <string_view>
#include <variant>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace plant {

// Each field has a pair of overloads: without an argument it reads the current record, with one it
// writes and returns whether the write was taken. Text comes back as a string of its own, so it
// stays valid after the table moves to another record.
class COMMESSE : public data::DataTable {
 public:
  // The table definitions must already contain "COMMESSE", because the result of FindTable is
  // dereferenced at once.
  explicit COMMESSE(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("COMMESSE"), file, shared, readOnly) {}

  // Right alignment keeps text order numeric within a year: number 9 sorts before number 10. Build
  // keys with JobKey at width 12, or a Seek will miss them.
  std::string NPROT() const { return Text("NPROT"); }
  bool NPROT(std::string_view v) { return PutText("NPROT", v); }
  rt::Date INIZIO() const { return DateOf("INIZIO"); }
  bool INIZIO(const rt::Date& v) { return FieldPut("INIZIO", db::Value(v)); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string RIF() const { return Text("RIF"); }
  bool RIF(std::string_view v) { return PutText("RIF", v); }
  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  std::string COD_PAG() const { return Text("COD_PAG"); }
  bool COD_PAG(std::string_view v) { return PutText("COD_PAG", v); }
  double SCONTO() const { return Num("SCONTO"); }
  bool SCONTO(double v) { return PutNum("SCONTO", v); }
  rt::Date SCADENZA() const { return DateOf("SCADENZA"); }
  bool SCADENZA(const rt::Date& v) { return FieldPut("SCADENZA", db::Value(v)); }
  std::string STATO() const { return Text("STATO"); }
  bool STATO(std::string_view v) { return PutText("STATO", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
 private:
  // A field holding anything but a date gives a default Date, so callers can't tell the two apart.
  // The value needs a local name because get_if returns a pointer into it.
  rt::Date DateOf(std::string_view field) const {
    const db::Value v = FieldGet(field);
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr ? *d : rt::Date();
  }
};

}  // namespace plant

#endif  // ZUBO_PLANT_COMMESSE_H_
