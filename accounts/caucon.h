// CAUCON: the template lines of the accounting reasons ("caucon.tdz"), one
// record per line: the reason's name CAUSALE (as stored in CAUCON_S,
// trailing blanks included), the line number ORDINE right-aligned in 3
// characters (so that the index order is the numeric order), the account
// CONTO and its description DESC, the side DA ("D" debit, "A" credit) and the
// line kind TC (blank ordinary, "C" counterpart of a cash reason, "A", "V",
// "P", "O", "S", "I" the reason's VAT lines).
//
// Orders: CAUSALE (CAUSALE+ORDINE, selected on opening), TDACON
// (TC+DA+CONTO+DESC).
#ifndef ZUBO_ACCOUNTS_CAUCON_H_
#define ZUBO_ACCOUNTS_CAUCON_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace accounts {

class CAUCON : public data::DataTable {
 public:
  explicit CAUCON(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("CAUCON"), file, shared, readOnly) {}

  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string ORDINE() const { return Text("ORDINE"); }
  bool ORDINE(std::string_view v) { return PutText("ORDINE", v); }
  std::string CONTO() const { return Text("CONTO"); }
  bool CONTO(std::string_view v) { return PutText("CONTO", v); }
  std::string DESC() const { return Text("DESC"); }
  bool DESC(std::string_view v) { return PutText("DESC", v); }
  std::string DA() const { return Text("DA"); }
  bool DA(std::string_view v) { return PutText("DA", v); }
  std::string TC() const { return Text("TC"); }
  bool TC(std::string_view v) { return PutText("TC", v); }
};

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_CAUCON_H_
