// TODO_C: the categories the user has named for due dates and memos
// ("todo_c.tdz" of the year folder), one record per name, order "CAT".
// No invariant ties them to the due dates: a due date may carry a category
// that is not listed, and removing one changes no due date.
#ifndef ZUBO_DUEDATES_CORE_TODO_C_H_
#define ZUBO_DUEDATES_CORE_TODO_C_H_

#include <string>
#include <string_view>

#include "data/datatable.h"

namespace duedates {

class TODO_C : public data::DataTable {
 public:
  explicit TODO_C(std::string_view file = {}, bool shared = true, bool readOnly = false);

  std::string CAT() const { return Text("CAT"); }
  bool CAT(std::string_view v) { return PutText("CAT", v); }
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_TODO_C_H_
