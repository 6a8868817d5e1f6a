// CECO: the cost centres of the working year ("ceco.tdz"): description DES
// (35 characters, the centre's identity: journal entries name a centre by
// it), person responsible RESP, share of the general expenses SPEGE in
// percent with one decimal. Order CECO (DES), its only one.
#ifndef ZUBO_ACCOUNTS_CECO_H_
#define ZUBO_ACCOUNTS_CECO_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace accounts {

inline constexpr size_t kCecoDesWidth = 35;
inline constexpr size_t kCecoRespWidth = 25;

class CECO : public data::DataTable {
 public:
  explicit CECO(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("CECO"), file, shared, readOnly) {}

  std::string DES() const { return Text("DES"); }
  bool DES(std::string_view v) { return PutText("DES", v); }
  std::string RESP() const { return Text("RESP"); }
  bool RESP(std::string_view v) { return PutText("RESP", v); }
  double SPEGE() const { return Num("SPEGE"); }
  bool SPEGE(double v) { return PutNum("SPEGE", v); }
};

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_CECO_H_
