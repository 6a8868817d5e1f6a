// Records written in another year's tables than the working year's.
//
// Contract: while a YearTables of `year` lives, every table of the year
// opened by name (and a counter) opens in `year`'s folder, the desk's
// working year left as it is, so that a window opened meanwhile (a journal
// entry proposed for the record) still works in the desk's year. While a
// YearScope of `year` lives, the working year itself is `year` (its folder
// and its tables): a payment's link is that year's too. Either gives back
// what it changed when it ends; one of the working year changes nothing.
// Tables opened before it keep their folder.
#ifndef ZUBO_DOCUMENTS_LINES_YEAR_SCOPE_H_
#define ZUBO_DOCUMENTS_LINES_YEAR_SCOPE_H_

#include <optional>
#include <string>

#include "data/table_folders.h"

namespace documents {

class YearTables {
 public:
  explicit YearTables(const std::string& year);
  ~YearTables();
  YearTables(const YearTables&) = delete;
  YearTables& operator=(const YearTables&) = delete;

 private:
  std::optional<data::TableFolders> saved_;
};

class YearScope {
 public:
  explicit YearScope(const std::string& year);
  ~YearScope();
  YearScope(const YearScope&) = delete;
  YearScope& operator=(const YearScope&) = delete;

 private:
  std::string year_, folder_;
  std::optional<YearTables> tables_;
};

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_YEAR_SCOPE_H_
