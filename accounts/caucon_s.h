// CAUCON_S: the accounting reasons of the working year ("caucon_s.tdz"), one
// record per reason: its name CAUSALE (30 characters, the reason's identity:
// template lines and journal entries refer to it by name) and its type letter
// TIPO. Order CAUSALE, selected on opening.
#ifndef ZUBO_ACCOUNTS_CAUCON_S_H_
#define ZUBO_ACCOUNTS_CAUCON_S_H_

#include <string>
#include <string_view>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace accounts {

inline constexpr size_t kCausaleWidth = 30;

class CAUCON_S : public data::DataTable {
 public:
  explicit CAUCON_S(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("CAUCON_S"), file, shared, readOnly) {}

  std::string CAUSALE() const { return Text("CAUSALE"); }
  bool CAUSALE(std::string_view v) { return PutText("CAUSALE", v); }
  std::string TIPO() const { return Text("TIPO"); }
  bool TIPO(std::string_view v) { return PutText("TIPO", v); }
};

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_CAUCON_S_H_
