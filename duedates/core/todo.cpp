#include "duedates/core/todo.h"

#include <variant>

#include "data/strufilapp.h"
#include "platform/rt/text.h"

namespace duedates {

TODO::TODO(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("TODO"), file, shared, readOnly) {}

rt::Date TODO::Day(std::string_view field) const {
  const db::Value v = FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

bool TODO::PutDay(std::string_view field, const rt::Date& v) { return FieldPut(field, db::Value(v)); }

bool SettleCurrent(TODO& todo, const rt::Date& date, bool receiptPaid) {
  // A receipt at the bank keeps its letter: a payment ends no presentation.
  return todo.OK(kSettled) && todo.DATA_OK(date) &&
         (!receiptPaid || rt::AllTrim(todo.RBOK()) == "G" || todo.RBOK("V"));
}

std::string ProtocolKey(std::string_view protocol) {
  std::string p = rt::AllTrim(protocol);
  if (p.size() > kProtWidth) p = p.substr(p.size() - kProtWidth);
  return rt::PadL(p, kProtWidth);
}

}  // namespace duedates
