/*
 * Compares a form's values with those stored in a record and writes back the edited ones.
 * SameValue is the shared test of equality: ChangedElsewhere uses it to find clashes, and
 * UpdateChanged runs that check, then PutChanged, inside the callback it hands to UpdateRecord.
 * ReadFields takes a snapshot for a later check, and the text functions turn captions into the
 * user's warning.
 */
#include "data/changed_fields.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/rt/text.h"

namespace data {

namespace {

// A field that reads as no value is the same as an empty one of its kind.
bool EmptyValue(const db::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return rt::RTrim(*s).empty();
  if (const auto* n = std::get_if<double>(&v)) return *n == 0;
  if (const auto* d = std::get_if<rt::Date>(&v)) return d->IsEmpty();
  if (const auto* b = std::get_if<bool>(&v)) return !*b;
  return true;
}

}  // namespace

bool SameValue(const db::Value& a, const db::Value& b) {
  if (std::holds_alternative<std::monostate>(a)) return EmptyValue(b);
  if (std::holds_alternative<std::monostate>(b)) return EmptyValue(a);
  const auto* textA = std::get_if<std::string>(&a);
  const auto* textB = std::get_if<std::string>(&b);
  if (textA != nullptr && textB != nullptr) return rt::RTrim(*textA) == rt::RTrim(*textB);
  const auto* numberA = std::get_if<double>(&a);
  const auto* numberB = std::get_if<double>(&b);
  // The tolerance is half a unit of the sixth decimal: 12.5 and 12.5000001 are the same, 12.5 and
  // 12.500001 are not.
  if (numberA != nullptr && numberB != nullptr) return std::fabs(*numberA - *numberB) < 5e-7;
  // Mixed kinds end here and are unequal, as variants holding different alternatives are: the text
  // "0" is not the number 0.
  return a == b;
}

std::vector<std::string> ChangedElsewhere(const db::DbServer& table, const std::vector<FieldEdit>& edits) {
  std::vector<std::string> captions;
  for (const FieldEdit& edit : edits) {
    if (!edit.changed) continue;
    const db::Value now = table.FieldGet(edit.field);
    // Finding the typed value already stored is no clash: loaded 10 and typed 12, a stored 12
    // passes and a stored 11 is named.
    if (SameValue(now, edit.loaded) || SameValue(now, edit.typed)) continue;
    if (std::find(captions.begin(), captions.end(), edit.caption) == captions.end()) captions.push_back(edit.caption);
  }
  return captions;
}

bool PutChanged(db::DbServer& table, const std::vector<FieldEdit>& edits,
                std::vector<std::pair<std::string, db::Value>>* old) {
  for (const FieldEdit& edit : edits) {
    if (!edit.changed) continue;
    if (old != nullptr) old->emplace_back(edit.field, table.FieldGet(edit.field));
    // Fields put before a refused one are not taken back here, and `old` already lists the refused
    // one.
    if (!table.FieldPut(edit.field, edit.typed)) return false;
  }
  return true;
}

WriteResult UpdateChanged(db::DbServer& table, const std::vector<FieldEdit>& edits,
                          std::vector<std::string>* clashes) {
  clashes->clear();
  return UpdateRecord(table, [&](db::DbServer&) {
    *clashes = ChangedElsewhere(table, edits);
    // A false with `clashes` empty means that a field refused its value.
    return clashes->empty() && PutChanged(table, edits);
  });
}

std::vector<FieldEdit> ReadFields(const db::DbServer& table,
                                  const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<FieldEdit> read;
  for (const auto& [field, caption] : fields) {
    const db::Value value = table.FieldGet(field);
    read.push_back({field, caption, true, value, value});
  }
  return read;
}

std::string CaptionList(const std::vector<std::string>& captions) {
  std::string names;
  for (const std::string& c : captions) names += (names.empty() ? "" : ", ") + c;
  return names;
}

std::string ChangedElsewhereWarning(std::string_view opening, const std::vector<std::string>& captions) {
  const std::string names = CaptionList(captions);
  // An empty list would take the plural with no names, so check for clashes first.
  const bool one = captions.size() == 1;
  return std::string(opening) + "\r" + (one ? "Il campo " : "I campi ") + names +
         (one ? " ora mostra il dato salvato" : " ora mostrano i dati salvati") + ": controllare e salvare di nuovo.";
}

}  // namespace data
