// What the table engine, the index layer and the expression compiler agree on:
// a field's description and a value as the business code sees it.
#pragma once

#include <string>
#include <variant>

#include "platform/rt/date.h"

namespace db {

// One field of a table: name (upper case, at most 10 characters), type letter
// ('C', 'N', 'D', 'L', 'M'; foreign files may also hold 'F', 'I', 'B', 'T', 'Y'),
// width and decimals as stored in the file.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int len = 0;
  int dec = 0;
};

// A value in memory. Text is UTF-8 (a stored C field comes back padded with
// blanks to its width, as xBase reads it); numbers are doubles; dates use the
// runtime's Date (empty date allowed); logicals are bool. Nil is the "no
// value" of an expression that has none.
using Value = std::variant<std::monostate, std::string, double, rt::Date, bool>;

inline bool IsNil(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Gives an expression access to the fields of the current record of a table.
// Implemented by the table cursor; the expression compiler resolves names
// once (FieldIndex) and reads by position at evaluation time.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Position (0-based) of a field, matched without regard to case; -1 if absent.
  virtual int FieldIndex(std::string_view name) const = 0;
  virtual const FieldSpec& Field(int index) const = 0;
  // The value of a field of the current record (the empty value at EOF).
  virtual Value FieldValue(int index) const = 0;
  // Appends the text of character field `index` exactly as FieldValue gives
  // it, when the source can do so without building the value (index keys
  // read many fields); false, with nothing appended, when it cannot.
  virtual bool AppendFieldText(int /*index*/, std::string* /*out*/) const { return false; }
};

}  // namespace db
