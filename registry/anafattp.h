// ANAFATTP: the invoiced totals of each subject per past business year
// ("anafattp.tdz" of a year folder): one row per subject name and year,
// TOTC as a customer and TOTF as a supplier, in whole currency units. A
// year's file holds the rows of every earlier year: a new year receives
// them all and one row per customer and supplier of the closing year.
//
// Order NOME (NOME + ANNO, selected on opening): the rows of one subject,
// oldest year first; a scope on the subject's padded name never reaches a
// longer name that begins with it. At most one row per name and year: the
// writer seeks before it appends (the index does not enforce it).
//
// The class never locks: writers lock rows (data::LOCKR) and commit.
#ifndef ZUBO_REGISTRY_ANAFATTP_H_
#define ZUBO_REGISTRY_ANAFATTP_H_

#include <string>
#include <string_view>

#include "data/datatable.h"

namespace registry {

class ANAFATTP : public data::DataTable {
 public:
  explicit ANAFATTP(std::string_view file = {}, bool shared = true, bool readOnly = false);

  // Order NOME limited to the rows of the subject stored as `nome`, at the
  // first of them.
  bool ScopeTo(std::string_view nome);
  // Order NOME, scope lifted: seeks the exact row of a name and a year.
  bool FindYear(std::string_view nome, std::string_view year);

  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string ANNO() const { return Text("ANNO"); }
  bool ANNO(std::string_view v) { return PutText("ANNO", v); }
  double TOTC() const { return Num("TOTC"); }
  bool TOTC(double v) { return PutNum("TOTC", v); }
  double TOTF() const { return Num("TOTF"); }
  bool TOTF(double v) { return PutNum("TOTF", v); }
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_ANAFATTP_H_
