#include "invpdf/doc_table.h"

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace invpdf {

namespace {
// Far beyond any document; refuses a garbled count before it allocates.
constexpr int kMaxRecords = 200000;
constexpr int kMaxFields = 255;
}  // namespace

bool DocTable::Load(const InvPdfTable& table, std::string* error) {
  names_.clear();
  records_.clear();
  at_ = 0;
  if (table.fieldCount < 0 || table.fieldCount > kMaxFields || table.recordCount < 0 ||
      table.recordCount > kMaxRecords || (table.fieldCount > 0 && table.fieldNames == nullptr) ||
      (table.recordCount > 0 && table.fieldCount > 0 && table.values == nullptr)) {
    *error = "tabella di stampa non valida";
    return false;
  }
  for (int f = 0; f < table.fieldCount; ++f) {
    names_.push_back(table.fieldNames[f] != nullptr ? rt::Upper(table.fieldNames[f]) : std::string());
  }
  records_.reserve(static_cast<size_t>(table.recordCount));
  for (int r = 0; r < table.recordCount; ++r) {
    std::vector<std::string> record;
    record.reserve(names_.size());
    for (int f = 0; f < table.fieldCount; ++f) {
      const char* v = table.values[static_cast<size_t>(r) * table.fieldCount + f];
      record.emplace_back(v != nullptr ? v : "");
    }
    records_.push_back(std::move(record));
  }
  return true;
}

int DocTable::Position(std::string_view field) const {
  const std::string key = rt::Upper(field);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == key) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string DocTable::TextAt(int position) const {
  if (Eof() || position < 1 || position > static_cast<int>(names_.size())) return "";
  return records_[static_cast<size_t>(at_)][static_cast<size_t>(position) - 1];
}

double DocTable::NumAt(int position) const { return rt::Val(TextAt(position)); }

std::string DocTable::Text(std::string_view field) const { return TextAt(Position(field)); }
double DocTable::Num(std::string_view field) const { return NumAt(Position(field)); }
rt::Date DocTable::Date(std::string_view field) const { return rt::STOD(rt::AllTrim(Text(field))); }
bool DocTable::Flag(std::string_view field) const {
  const std::string v = rt::Upper(rt::AllTrim(Text(field)));
  return v == "T" || v == "Y" || v == "S";
}

}  // namespace invpdf
