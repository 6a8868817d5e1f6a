// Test helpers of the due dates: a working year 2024 in a temporary data
// folder with the tables the due dates use, the run's globals set as the
// program sets them (data folder, working year, year list), further years
// on request, and small record makers.
#ifndef ZUBO_DUEDATES_CORE_DUEDATES_TEST_SUPPORT_H_
#define ZUBO_DUEDATES_CORE_DUEDATES_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/record_write.h"
#include "duedates/core/todo.h"
#include "platform/rt/text.h"
#include "tables/core/pagamen.h"

namespace duedates::testsupport {

inline rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

class DueDatesTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    // The reasons and the registers' progress: a payment posted to the
    // journal is checked against them before it is written.
    MakeYear({"TODO", "TODO_C", "TOACT", "PAGAMEN", "IVA", "ANAGRAFI", "ITEMS", "MOVIDOC", "GIORMAG", "EXTRIG",
              "NPRO", "OPER", "LOCK", "CAUCON", "CAUCON_S", "PARAC"});
    shell::Glob().dataFolder = folders_.data;
    shell::Glob().programFolder = folders_.program;
    shell::Glob().yearFolder = folders_.year;
    shell::Glob().workingYear = "2024";
    shell::Glob().yearList = {"2024"};
  }

  // A further year folder with its own TODO (and TOACT), listed in the run.
  void AddYear(const std::string& year) {
    // Later years are found in the data folder, as the program keeps them.
    std::filesystem::create_directory(folders_.data + year);
    data::TableFolders other = folders_;
    other.year = folders_.data + year + "/";
    data::testsupport::MakeTables(other, {"TODO", "TOACT"});
    shell::Glob().yearList.push_back(year);
  }
  std::string YearFolder(const std::string& year) { return folders_.data + year + "/"; }

  struct Term {
    const char* code;
    const char* des;
    std::vector<const char*> offsets;
    bool fm = false;
    bool riba = false;
    bool iva1sca = false;
  };
  void AddTerm(const Term& t) {
    tables::PAGAMEN pag;
    ASSERT_EQ(data::AppendRecord(pag, [&](db::DbServer&) {
                bool ok = pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL(t.code, 4)) &&
                          pag.PAGAMENTO(t.des) && pag.FM(t.fm) && pag.RIBA(t.riba) && pag.IVA1SCA(t.iva1sca);
                int i = 1;
                for (const char* o : t.offsets) ok = ok && pag.S(i++, o);
                return ok;
              }),
              data::WriteResult::kWritten);
  }

  // Appends a due date filled by `fill`; returns its record number.
  template <typename Fill>
  uint32_t AddDue(Fill fill, const std::string& folder = {}) {
    TODO t(folder);
    EXPECT_EQ(data::AppendRecord(t, [&](db::DbServer&) { return fill(t); }), data::WriteResult::kWritten);
    return t.RecNo();
  }

  // Every record of a year's TODO in date order, read by `get`.
  template <typename Get>
  auto All(Get get, const std::string& folder = {}) {
    TODO t(folder, true, true);
    std::vector<decltype(get(t))> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) out.push_back(get(t));
    return out;
  }

  shell::GlobalsGuard globalsGuard_;
};

}  // namespace duedates::testsupport

#endif  // ZUBO_DUEDATES_CORE_DUEDATES_TEST_SUPPORT_H_
