// Test helpers of production across years: a data folder whose year folders
// hold every table, the working year moved between them, and the new year
// made as the bookkeeper makes it, by the year choice.
#ifndef ZUBO_PRODUCTION_TEST_YEARS_H_
#define ZUBO_PRODUCTION_TEST_YEARS_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/selanno.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "production/core/bom_test_support.h"
#include "shell/dirscan.h"
#include "shell/window/table_services.h"
#include "years/new_year.h"

namespace production::testsupport {

class YearsTest : public BomTest {
 protected:
  void TearDown() override {
    shell::SetYearUpgrade({});
    data::SetNewYearFill({});
    shell::ResetTotloState();
    BomTest::TearDown();
  }

  // `year` made with every table, and the working year.
  void MakeWorkingYear(const std::string& year) {
    std::filesystem::create_directory(root_.file(year));
    ASSERT_EQ(data::CREAMYDB(Year(year), {}, true, {}), "");
    shell::Glob().yearList = {year};
    shell::ResetTotloState();
    In(year);
    ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  }

  std::string Year(const std::string& year) const { return root_.file(year) + "/"; }
  // The data folder holds the years and the program's own tables.
  void In(const std::string& year) {
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.workingYear = year;
    g.yearFolder = Year(year);
    data::SetTableFolders({root_.path(), root_.path(), Year(year)});
  }

  // The year after the working year made by the year choice in the
  // calendar year `calendarYear`, which recomputes the working year's stock
  // before copying its items; the new year is then the working year.
  void MakeNextYearByTheYearChoice(int calendarYear) {
    shell::SetYearUpgrade([] { data::UPDATEDB(2); });
    data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
      return years::FillNewYear(year, say).stockRecomputed;
    });
    data::SELANNO choice(data::ShellYearHooks({}), false, calendarYear);
    ASSERT_TRUE(choice.NewYearEnabled());
    ASSERT_EQ(choice.CONFERMA("", true), data::SELANNO::Outcome::kClosed);
    ASSERT_EQ(shell::Glob().workingYear, std::to_string(calendarYear));
    In(std::to_string(calendarYear));
  }
};

}  // namespace production::testsupport

#endif  // ZUBO_PRODUCTION_TEST_YEARS_H_
