// TSTAG: the seasons (collections) of the firm in the working year
// ("tstag.tdz"): name and the dates between which it runs, order STAG. No
// window edits it: it arrives through the import of old data and the
// new-year copy; the document form lists it.
#ifndef ZUBO_DOCUMENTS_EXTRA_TSTAG_H_
#define ZUBO_DOCUMENTS_EXTRA_TSTAG_H_

#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "data/strufilapp.h"
#include "platform/rt/date.h"

namespace documents {

class TSTAG : public data::DataTable {
 public:
  explicit TSTAG(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("TSTAG"), file, shared, readOnly) {}

  std::string STAG() const { return Text("STAG"); }
  bool STAG(std::string_view v) { return PutText("STAG", v); }
  rt::Date INI() const { return DateOf("INI"); }
  bool INI(const rt::Date& v) { return FieldPut("INI", v); }
  rt::Date FIN() const { return DateOf("FIN"); }
  bool FIN(const rt::Date& v) { return FieldPut("FIN", v); }

 private:
  rt::Date DateOf(std::string_view field) const;
};

// The season names in ascending order (trailing blanks removed), as the
// document form lists them; empty when the table is empty or cannot be
// opened (its open check has told the user).
std::vector<std::string> SeasonList();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_EXTRA_TSTAG_H_
