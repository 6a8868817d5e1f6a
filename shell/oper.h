// OPER: the table of the operators who log in (data folder). A row holds
// the operator's name, till code, password hash (password.h) and rights
// letter ("Z" administrator, "M" manager, "A" warehouse keeper, "V"
// salesperson), the letter in a field of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/changed_fields.h"
#include "data/datatable.h"

namespace shell {

struct OperatorRow {
  std::string name;    // trimmed
  std::string code;    // trimmed
  std::string psw;     // the stored hash, trimmed
  std::string rights;  // one letter, or "" when unset
};

class OPER : public data::DataTable {
 public:
  // Opens the table of `dataFolder`, shared.
  explicit OPER(const std::string& dataFolder, bool readOnly = false);

  // Moves to the row whose trimmed name equals `name` without regard to
  // case ("Mario" finds "MARIO"); false (at EOF) when there is none.
  bool SeekOperator(std::string_view name);
  OperatorRow Row() const;
  std::vector<OperatorRow> Rows();
};

// Makes the table when missing (with its index). False and the reason
// otherwise.
bool EnsureOperTable(const std::string& dataFolder, std::string* error);

// Adds the operator, or changes the row of that name: its rights letter,
// the password's hash when `password` is given (a new operator needs one),
// the till code when `code` is given. The password is never stored but as
// its hash. False and the reason on failure.
bool SetOperator(const std::string& dataFolder, std::string_view name, std::string_view rights,
                 std::optional<std::string_view> password, std::optional<std::string_view> code,
                 std::string* error);

// Changes the stored operator `name` (found as SeekOperator finds it):
// only the fields of `edits` the form changed, under the row's lock, where
// a field another administrator changed meanwhile another way is a clash
// (data::UpdateChanged: nothing written, `clashes` names it). kDeleted when
// there is no such operator. `stored` (when given) gets the row as it is
// stored afterwards.
data::WriteResult UpdateOperator(const std::string& dataFolder, std::string_view name,
                                 const std::vector<data::FieldEdit>& edits, std::vector<std::string>* clashes,
                                 OperatorRow* stored);

}  // namespace shell
