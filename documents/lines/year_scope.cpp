#include "documents/lines/year_scope.h"

#include "base/folders.h"
#include "base/globals.h"
#include "duedates/core/due_copies.h"

namespace documents {

YearScope::YearScope(const std::string& year)
    : year_(shell::Glob().workingYear), folder_(shell::Glob().yearFolder), folders_(data::CurrentTableFolders()) {
  if (year.empty() || year == year_) return;
  shell::Glob().workingYear = year;
  shell::Glob().yearFolder = shell::YearFolderOf(folders_.data, year);
  data::SetTableFolders({folders_.data, folders_.program, shell::Glob().yearFolder});
  switched_ = true;
}

YearScope::~YearScope() {
  if (!switched_) return;
  shell::Glob().workingYear = year_;
  shell::Glob().yearFolder = folder_;
  data::SetTableFolders(folders_);
}

std::string PaymentYearFor(const std::string& documentYear) {
  const std::string working = shell::Glob().workingYear;
  if (documentYear.size() == 4 && documentYear > working && duedates::AgendaYear(documentYear)) return documentYear;
  return working;
}

}  // namespace documents
