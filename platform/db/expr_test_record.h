// An in-memory record for the expression tests and benchmark: a field list
// and one record's values, read the way a table cursor hands them out
// (character values padded with blanks to the field width).
#ifndef ZUBO_PLATFORM_DB_EXPR_TEST_RECORD_H_
#define ZUBO_PLATFORM_DB_EXPR_TEST_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/expr.h"
#include "platform/db/field.h"
#include "platform/rt/text.h"

namespace db {

class MemRecord : public RecordSource, public DeletedSource {
 public:
  explicit MemRecord(std::vector<FieldSpec> fields) : fields_(std::move(fields)) { Blank(); }

  int FieldIndex(std::string_view name) const override {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (rt::Upper(name) == rt::Upper(fields_[i].name)) return static_cast<int>(i);
    }
    return -1;
  }
  const FieldSpec& Field(int index) const override { return fields_[index]; }
  Value FieldValue(int index) const override { return values_[index]; }
  bool Deleted() const override { return deleted_; }
  uint32_t RecNo() const override { return recno_; }

  // Every field at its empty value: blanks, 0, the empty date, false.
  void Blank() {
    values_.clear();
    for (const FieldSpec& f : fields_) {
      switch (f.type) {
        case 'N': values_.emplace_back(0.0); break;
        case 'D': values_.emplace_back(rt::Date()); break;
        case 'L': values_.emplace_back(false); break;
        default: values_.emplace_back(std::string(f.len, ' ')); break;
      }
    }
  }

  MemRecord& Set(std::string_view name, Value v) {
    const int i = FieldIndex(name);
    if (const std::string* s = std::get_if<std::string>(&v)) v = rt::PadR(*s, fields_[i].len);
    values_[i] = std::move(v);
    return *this;
  }
  void SetDeleted(bool deleted) { deleted_ = deleted; }
  void SetRecNo(uint32_t recno) { recno_ = recno; }

 private:
  std::vector<FieldSpec> fields_;
  std::vector<Value> values_;
  bool deleted_ = false;
  uint32_t recno_ = 1;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_EXPR_TEST_RECORD_H_
