// The work tables of the register and statement prints, in the program
// folder of the workstation: S_LIBGIO (journal book, one row per journal
// line), S_REGIVA (VAT register, one row per entry and VAT code), S_RIVA (VAT
// totals per period and code), S_EXTRA (statement lines) and S_EXTRA2 (one
// row per account). None has an index of its own: a print that needs an
// order deletes the index file named after the table, empties the table and
// builds its order anew (PrepareWorkTable), so no run inherits another's.
#ifndef ZUBO_REGISTERS_CORE_WORKTABLES_H_
#define ZUBO_REGISTERS_CORE_WORKTABLES_H_

#include <memory>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "platform/rt/date.h"

namespace registers {

// A date field of any cursor: the empty date when it holds none.
rt::Date DateField(const db::DbServer& table, std::string_view field);

class WorkTable : public data::DataTable {
 public:
  WorkTable(std::string_view symbol, bool shared, bool readOnly)
      : data::DataTable(*data::FindTable(symbol), {}, shared, readOnly) {}
  rt::Date DateOf(std::string_view field) const { return DateField(*this, field); }
  bool PutDate(std::string_view field, const rt::Date& d) { return FieldPut(field, db::Value(d)); }
};

class S_LIBGIO : public WorkTable {
 public:
  explicit S_LIBGIO(bool shared = true, bool readOnly = false) : WorkTable("S_LIBGIO", shared, readOnly) {}
  std::string NPROT() const { return Text("NPROT"); }
  bool NPROT(std::string_view v) { return PutText("NPROT", v); }
  rt::Date DATAPROT() const { return DateOf("DATAPROT"); }
  bool DATAPROT(const rt::Date& v) { return PutDate("DATAPROT", v); }
  std::string NOPER() const { return Text("NOPER"); }
  bool NOPER(std::string_view v) { return PutText("NOPER", v); }
  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string DESCON() const { return Text("DESCON"); }
  bool DESCON(std::string_view v) { return PutText("DESCON", v); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  rt::Date DATADOC() const { return DateOf("DATADOC"); }
  bool DATADOC(const rt::Date& v) { return PutDate("DATADOC", v); }
  double DARE() const { return Num("DARE"); }
  bool DARE(double v) { return PutNum("DARE", v); }
  double AVERE() const { return Num("AVERE"); }
  bool AVERE(double v) { return PutNum("AVERE", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
};

class S_REGIVA : public WorkTable {
 public:
  explicit S_REGIVA(bool shared = true, bool readOnly = false) : WorkTable("S_REGIVA", shared, readOnly) {}
  std::string NUMPROT() const { return Text("NUMPROT"); }
  bool NUMPROT(std::string_view v) { return PutText("NUMPROT", v); }
  std::string NTRI() const { return Text("NTRI"); }
  bool NTRI(std::string_view v) { return PutText("NTRI", v); }
  std::string TRI() const { return Text("TRI"); }
  bool TRI(std::string_view v) { return PutText("TRI", v); }
  rt::Date DATAPROT() const { return DateOf("DATAPROT"); }
  bool DATAPROT(const rt::Date& v) { return PutDate("DATAPROT", v); }
  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  rt::Date DATADOC() const { return DateOf("DATADOC"); }
  bool DATADOC(const rt::Date& v) { return PutDate("DATADOC", v); }
  std::string DESCON() const { return Text("DESCON"); }
  bool DESCON(std::string_view v) { return PutText("DESCON", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  double IMPONIBILE() const { return Num("IMPONIBILE"); }
  bool IMPONIBILE(double v) { return PutNum("IMPONIBILE", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  double IMPOSTA() const { return Num("IMPOSTA"); }
  bool IMPOSTA(double v) { return PutNum("IMPOSTA", v); }
};

class S_RIVA : public WorkTable {
 public:
  explicit S_RIVA(bool shared = true, bool readOnly = false) : WorkTable("S_RIVA", shared, readOnly) {}
  std::string NTRI() const { return Text("NTRI"); }
  bool NTRI(std::string_view v) { return PutText("NTRI", v); }
  std::string TRI() const { return Text("TRI"); }
  bool TRI(std::string_view v) { return PutText("TRI", v); }
  std::string COD_IVA() const { return Text("COD_IVA"); }
  bool COD_IVA(std::string_view v) { return PutText("COD_IVA", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  double ALIQUOTA() const { return Num("ALIQUOTA"); }
  bool ALIQUOTA(double v) { return PutNum("ALIQUOTA", v); }
  double IMPORTO() const { return Num("IMPORTO"); }
  bool IMPORTO(double v) { return PutNum("IMPORTO", v); }
  double IMPONIBILE() const { return Num("IMPONIBILE"); }
  bool IMPONIBILE(double v) { return PutNum("IMPONIBILE", v); }
  double IMPOSTA() const { return Num("IMPOSTA"); }
  bool IMPOSTA(double v) { return PutNum("IMPOSTA", v); }
  double IMPONIND() const { return Num("IMPONIND"); }
  bool IMPONIND(double v) { return PutNum("IMPONIND", v); }
  double IMPOSTND() const { return Num("IMPOSTND"); }
  bool IMPOSTND(double v) { return PutNum("IMPOSTND", v); }
};

class S_EXTRA : public WorkTable {
 public:
  explicit S_EXTRA(bool shared = true, bool readOnly = false) : WorkTable("S_EXTRA", shared, readOnly) {}
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string NPROT() const { return Text("NPROT"); }
  bool NPROT(std::string_view v) { return PutText("NPROT", v); }
  rt::Date DATAPROT() const { return DateOf("DATAPROT"); }
  bool DATAPROT(const rt::Date& v) { return PutDate("DATAPROT", v); }
  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string NUMDOC() const { return Text("NUMDOC"); }
  bool NUMDOC(std::string_view v) { return PutText("NUMDOC", v); }
  rt::Date DATADOC() const { return DateOf("DATADOC"); }
  bool DATADOC(const rt::Date& v) { return PutDate("DATADOC", v); }
  double DARE() const { return Num("DARE"); }
  bool DARE(double v) { return PutNum("DARE", v); }
  double AVERE() const { return Num("AVERE"); }
  bool AVERE(double v) { return PutNum("AVERE", v); }
  double TOT() const { return Num("TOT"); }
  bool TOT(double v) { return PutNum("TOT", v); }
};

class S_EXTRA2 : public WorkTable {
 public:
  explicit S_EXTRA2(bool shared = true, bool readOnly = false) : WorkTable("S_EXTRA2", shared, readOnly) {}
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string PE() const { return Text("PE"); }
  bool PE(std::string_view v) { return PutText("PE", v); }
  std::string MASTRO() const { return Text("MASTRO"); }
  bool MASTRO(std::string_view v) { return PutText("MASTRO", v); }
  std::string STRINO() const { return Text("STRINO"); }
  bool STRINO(std::string_view v) { return PutText("STRINO", v); }
  std::string SUBCON() const { return Text("SUBCON"); }
  bool SUBCON(std::string_view v) { return PutText("SUBCON", v); }
  double DARE() const { return Num("DARE"); }
  bool DARE(double v) { return PutNum("DARE", v); }
  double AVERE() const { return Num("AVERE"); }
  bool AVERE(double v) { return PutNum("AVERE", v); }
  double SALDOPRE() const { return Num("SALDOPRE"); }
  bool SALDOPRE(double v) { return PutNum("SALDOPRE", v); }
};

// Deletes the index file named after the table (whatever the letter case of
// its name), opens the table exclusively and empties it. Null when the open
// or the emptying failed (the open check has told the user).
template <class T>
std::unique_ptr<T> PrepareWorkTable();
template <>
std::unique_ptr<S_LIBGIO> PrepareWorkTable<S_LIBGIO>();
template <>
std::unique_ptr<S_REGIVA> PrepareWorkTable<S_REGIVA>();
template <>
std::unique_ptr<S_RIVA> PrepareWorkTable<S_RIVA>();
template <>
std::unique_ptr<S_EXTRA> PrepareWorkTable<S_EXTRA>();
template <>
std::unique_ptr<S_EXTRA2> PrepareWorkTable<S_EXTRA2>();

// The path of a work table's file in the program folder.
std::string WorkTablePath(std::string_view symbol);

// A text's numeric value as the registers read their numbers: its leading
// decimal number after leading blanks, 0 when there is none.
long NumberOf(std::string_view text);

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_WORKTABLES_H_
