/*
 * Switches the year's table folders, and for the wider scope the working year too, on
 * construction, and restores them on destruction.
 */
#include "documents/lines/year_scope.h"

#include "base/folders.h"
#include "base/globals.h"
#include "duedates/core/due_document.h"

namespace documents {

YearTables::YearTables(const std::string& year) {
  if (year.empty() || year == shell::Glob().workingYear) return;
  saved_ = data::CurrentTableFolders();
  data::SetTableFolders({saved_->data, saved_->program, duedates::TablesFolderOf(year)});
}

YearTables::~YearTables() {
  if (saved_) data::SetTableFolders(*saved_);
}

YearScope::YearScope(const std::string& year)
    : year_(shell::Glob().workingYear), folder_(shell::Glob().yearFolder) {
  if (year.empty() || year == year_) return;
  // Must come before workingYear changes: YearTables compares `year` with it and would otherwise
  // do nothing.
  tables_.emplace(year);
  shell::Glob().workingYear = year;
  shell::Glob().yearFolder = shell::YearFolderOf(data::CurrentTableFolders().data, year);
}

YearScope::~YearScope() {
  // An empty tables_ means that nothing was changed.
  if (!tables_) return;
  shell::Glob().workingYear = year_;
  shell::Glob().yearFolder = folder_;
  tables_.reset();
}

}  // namespace documents
