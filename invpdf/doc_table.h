// A print work table as the library receives it: records of texts read by
// field name or position, walked like a table (top, skip, end).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "invpdf/invpdf.h"
#include "platform/rt/date.h"

namespace invpdf {

class DocTable {
 public:
  DocTable() = default;
  // Copies the table; false (and an empty table) when its shape is unsound.
  bool Load(const InvPdfTable& table, std::string* error);

  int Count() const { return static_cast<int>(records_.size()); }
  void GoTop() { at_ = 0; }
  void Skip() {
    if (at_ < Count()) ++at_;
  }
  bool Eof() const { return at_ >= Count(); }

  // Fields of the current record; blank text, 0, the empty date and false at
  // the end of the table or for a field the table does not have.
  std::string Text(std::string_view field) const;
  double Num(std::string_view field) const;
  rt::Date Date(std::string_view field) const;
  bool Flag(std::string_view field) const;
  // By 1-based position, as text.
  std::string TextAt(int position) const;
  double NumAt(int position) const;

 private:
  int Position(std::string_view field) const;
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> records_;
  int at_ = 0;
};

}  // namespace invpdf
