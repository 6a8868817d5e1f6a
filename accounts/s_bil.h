// S_BIL: the work table of a balance being prepared ("s_bil.tdz" in the
// program folder), one row per account, per account and cost centre, or per
// bank account. It has no index of its own: each user deletes the index file
// beside it, opens the table exclusively, empties it, fills it, builds its
// own order and reads it back within one operation (PrepareS_BIL).
#ifndef ZUBO_ACCOUNTS_S_BIL_H_
#define ZUBO_ACCOUNTS_S_BIL_H_

#include <memory>
#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace accounts {

class S_BIL : public data::DataTable {
 public:
  explicit S_BIL(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("S_BIL"), file, shared, readOnly) {}

  std::string PE() const { return Text("PE"); }
  bool PE(std::string_view v) { return PutText("PE", v); }
  std::string AP() const { return Text("AP"); }
  bool AP(std::string_view v) { return PutText("AP", v); }
  std::string CODICE() const { return Text("CODICE"); }
  bool CODICE(std::string_view v) { return PutText("CODICE", v); }
  std::string DES_MASTRO() const { return Text("DES_MASTRO"); }
  bool DES_MASTRO(std::string_view v) { return PutText("DES_MASTRO", v); }
  std::string DES_STRINO() const { return Text("DES_STRINO"); }
  bool DES_STRINO(std::string_view v) { return PutText("DES_STRINO", v); }
  std::string DES_SUBCON() const { return Text("DES_SUBCON"); }
  bool DES_SUBCON(std::string_view v) { return PutText("DES_SUBCON", v); }
  double DARE() const { return Num("DARE"); }
  bool DARE(double v) { return PutNum("DARE", v); }
  double AVERE() const { return Num("AVERE"); }
  bool AVERE(double v) { return PutNum("AVERE", v); }
  std::string CECOS() const { return Text("CECOS"); }
  bool CECOS(std::string_view v) { return PutText("CECOS", v); }
  std::string ABI() const { return Text("ABI"); }
  bool ABI(std::string_view v) { return PutText("ABI", v); }
  std::string CAB() const { return Text("CAB"); }
  bool CAB(std::string_view v) { return PutText("CAB", v); }
  std::string IBAN() const { return Text("IBAN"); }
  bool IBAN(std::string_view v) { return PutText("IBAN", v); }

  // The balance rule of every stored balance b (debit minus credit): below
  // 0.001 in absolute value AP stays empty and no amount is written; a
  // positive b is a debit row ("A", DARE b), a negative one a credit row
  // ("P", AVERE -b). False when a field is refused.
  bool PutBalance(double b);
};

// Gets the work table ready for one user: deletes the index file beside it
// (whatever the letter case of its name), opens the table exclusively and
// empties it. Null when the exclusive open failed (the open check has said
// so) or the table could not be emptied.
std::unique_ptr<S_BIL> PrepareS_BIL();

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_S_BIL_H_
