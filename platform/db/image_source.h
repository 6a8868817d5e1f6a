// A record image seen as a RecordSource, so that index keys and FOR
// conditions can be computed for a record that is not the cursor's current
// one (the old image at commit, every record during a rebuild).
#ifndef ZUBO_PLATFORM_DB_IMAGE_SOURCE_H_
#define ZUBO_PLATFORM_DB_IMAGE_SOURCE_H_

#include <cstdint>
#include <cstring>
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
  // Plain ASCII bytes of a character field are their own UTF-8 text.
  bool AppendFieldText(int index, std::string* out) const override {
    if (index < 0 || index >= dbf_.FieldCount()) return false;
    const FieldSpec& f = dbf_.Fields()[index];
    if (f.type != 'C' || image_.size() != dbf_.record_length()) return false;
    const std::string_view bytes =
        image_.substr(static_cast<size_t>(dbf_.FieldOffset(index)), static_cast<size_t>(f.len));
    // Eight bytes at a time: every key of every commit reads its fields here.
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < bytes.size(); ++i) {
      if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    out->append(bytes);
    return true;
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
