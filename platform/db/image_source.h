// A record image seen as a RecordSource, so that index keys and FOR
// conditions can be computed for a record that is not the cursor's current
// one (the old image at commit, every record during a rebuild).
#ifndef ZUBO_PLATFORM_DB_IMAGE_SOURCE_H_
#define ZUBO_PLATFORM_DB_IMAGE_SOURCE_H_

#include <cstdint>
#include <string_view>

#include "platform/db/dbf_file.h"
#include "platform/db/expr.h"
#include "platform/db/field.h"

namespace db {

class ImageSource : public RecordSource, public DeletedSource {
 public:
  ImageSource(const DbfFile& dbf, std::string_view image, uint32_t recno)
      : dbf_(dbf), image_(image), recno_(recno) {}

  int FieldIndex(std::string_view name) const override { return dbf_.FieldIndex(name); }
  const FieldSpec& Field(int index) const override { return dbf_.Fields()[index]; }
  Value FieldValue(int index) const override {
    Value v;
    if (!dbf_.GetValue(image_, index, &v).ok()) return Value{};
    return v;
  }
  bool Deleted() const override { return DbfFile::IsDeleted(image_); }
  uint32_t RecNo() const override { return recno_; }

 private:
  const DbfFile& dbf_;
  std::string_view image_;
  uint32_t recno_;
};

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_IMAGE_SOURCE_H_
