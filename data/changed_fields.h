// Writing back only what a form changed in a stored record, so that what
// another workstation stored meanwhile in the other fields stays.
//
// Contract:
// - A form keeps the record's values as it loaded them. At its save, under
//   the record's lock, a field the form changed whose stored value changed
//   too, another way, is a clash: no one's to choose. The caller then writes
//   nothing, tells the user (ChangedElsewhereWarning) and shows the stored
//   value; a next save goes through.
// - Texts compare without their trailing blanks (as the fields pad them),
//   numbers to six decimals; a field that reads as no value is the same as
//   an empty text, 0, false or no date.
#ifndef ZUBO_DATA_CHANGED_FIELDS_H_
#define ZUBO_DATA_CHANGED_FIELDS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/record_write.h"
#include "platform/db/dbserver.h"

namespace data {

// One field as a form loaded it and as it would write it now.
struct FieldEdit {
  std::string field;    // the table's field
  std::string caption;  // the name the user knows it by
  bool changed = false; // the form changed it since it loaded it
  db::Value loaded;     // what the record held when the form loaded it
  db::Value typed;      // what the form writes
};

bool SameValue(const db::Value& a, const db::Value& b);

// The captions of the changed fields that the current record holds
// another way than both as loaded and as typed, each named once.
std::vector<std::string> ChangedElsewhere(const db::DbServer& table, const std::vector<FieldEdit>& edits);

// Puts the changed fields into the current record, noting in `old` (when
// given) what each held. False at the first value refused.
bool PutChanged(db::DbServer& table, const std::vector<FieldEdit>& edits,
                std::vector<std::pair<std::string, db::Value>>* old = nullptr);

// UpdateRecord writing only the changed fields of `edits`: a clash found
// under the record's lock writes nothing and fills `clashes` (the result is
// then kFailed); otherwise `clashes` is left empty.
WriteResult UpdateChanged(db::DbServer& table, const std::vector<FieldEdit>& edits,
                          std::vector<std::string>* clashes);

// The fields of the current record as a window reads them: each given as
// changed and typed as read, so that ChangedElsewhere names those another
// workstation stored otherwise since. Each pair is a field and its caption.
std::vector<FieldEdit> ReadFields(const db::DbServer& table,
                                  const std::vector<std::pair<std::string, std::string>>& fields);

// The captions separated by commas.
std::string CaptionList(const std::vector<std::string>& captions);

// "<opening>\rIl campo Note ora mostra il dato salvato: controllare e
// salvare di nuovo." (the fields listed when more than one).
std::string ChangedElsewhereWarning(std::string_view opening, const std::vector<std::string>& captions);

}  // namespace data

#endif  // ZUBO_DATA_CHANGED_FIELDS_H_
