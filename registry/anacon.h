// ANACON: the contacts and destinations of the subjects ("anacon.tdz" of
// the working year). A row belongs to the subject whose stored NOME it
// carries; P is its place among that subject's rows, a number right-aligned
// in two characters (" 1" .. "99", so text order is number order). A row
// whose INDIRIZZO is not blank is also a destination of its subject.
//
// Orders: NOME (NOME + P; selected on opening; a scope of a subject's stored
// NOME gives exactly its rows in position order), DESCRIZ (NOME + DESCRIZ),
// TIPO (TIPO + P).
//
// The class never locks: writers lock rows (data::LOCKR) and commit.
#ifndef ZUBO_REGISTRY_ANACON_H_
#define ZUBO_REGISTRY_ANACON_H_

#include <string>
#include <string_view>

#include "data/datatable.h"

namespace registry {

// The highest position a row can have: P holds two characters.
inline constexpr int kMaxContactPosition = 99;

// Position `n` as P stores it: right-aligned in two characters.
std::string PositionText(int n);

class ANACON : public data::DataTable {
 public:
  explicit ANACON(std::string_view file = {}, bool shared = true, bool readOnly = false);

  // Order NOME limited to the rows of the subject stored as `nome` (padded
  // to its width), at the first of them; false when the order is missing.
  bool ScopeTo(std::string_view nome);
  // True when the row's address holds something other than blanks.
  bool IsDestination() const;

  std::string NOME() const { return Text("NOME"); }
  bool NOME(std::string_view v) { return PutText("NOME", v); }
  std::string DESCRIZ() const { return Text("DESCRIZ"); }
  bool DESCRIZ(std::string_view v) { return PutText("DESCRIZ", v); }
  std::string INDIRIZZO() const { return Text("INDIRIZZO"); }
  bool INDIRIZZO(std::string_view v) { return PutText("INDIRIZZO", v); }
  std::string CAP() const { return Text("CAP"); }
  bool CAP(std::string_view v) { return PutText("CAP", v); }
  std::string CITTA() const { return Text("CITTA"); }
  bool CITTA(std::string_view v) { return PutText("CITTA", v); }
  std::string PROV() const { return Text("PROV"); }
  bool PROV(std::string_view v) { return PutText("PROV", v); }
  std::string TEL() const { return Text("TEL"); }
  bool TEL(std::string_view v) { return PutText("TEL", v); }
  std::string FAX() const { return Text("FAX"); }
  bool FAX(std::string_view v) { return PutText("FAX", v); }
  std::string EMAIL() const { return Text("EMAIL"); }
  bool EMAIL(std::string_view v) { return PutText("EMAIL", v); }
  bool PEC() const { return Flag("PEC"); }
  bool PEC(bool v) { return PutFlag("PEC", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
  std::string P() const { return Text("P"); }
  bool P(std::string_view v) { return PutText("P", v); }
  std::string COIDEN() const { return Text("COIDEN"); }
  bool COIDEN(std::string_view v) { return PutText("COIDEN", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_ANACON_H_
