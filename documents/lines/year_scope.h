// A record written in another year's tables than the working year's.
//
// Contract: while a YearScope of `year` lives, the working year is `year`
// (its folder, and the folders every table of the year opens in): a
// counter, a table opened by name and a payment's link are that year's.
// The working year comes back when it ends. A scope of the working year
// changes nothing. Tables opened before it keep their folder.
#ifndef ZUBO_DOCUMENTS_LINES_YEAR_SCOPE_H_
#define ZUBO_DOCUMENTS_LINES_YEAR_SCOPE_H_

#include <string>

#include "data/table_folders.h"

namespace documents {

class YearScope {
 public:
  explicit YearScope(const std::string& year);
  ~YearScope();
  YearScope(const YearScope&) = delete;
  YearScope& operator=(const YearScope&) = delete;

 private:
  std::string year_, folder_;
  data::TableFolders folders_;
  bool switched_ = false;
};

// The year a payment of a document of `documentYear` is written in: the
// working year, unless the document is of a later year with a folder (a
// payment is never written in a year before its document's).
std::string PaymentYearFor(const std::string& documentYear);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_YEAR_SCOPE_H_
