// Test helpers of the document store: a year folder holding the tables a
// test names, created from the dictionary with every tag; message boxes
// recorded, lock waits costing no real time, the globals put back.
#ifndef ZUBO_RECORDS_DOCUMENTS_TEST_SUPPORT_H_
#define ZUBO_RECORDS_DOCUMENTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "platform/rt/text.h"
#include "records/npro.h"

namespace documents::testsupport {

// The data layer's working year, with the run's folders and year in the
// globals as the document store reads them.
class YearTest : public data::testsupport::YearTest {
 protected:
  void MakeYear(std::initializer_list<const char*> symbols) {
    data::testsupport::YearTest::MakeYear(symbols);
    shell::Glob().dataFolder = folders_.data;
    shell::Glob().programFolder = folders_.program;
    shell::Glob().yearFolder = folders_.year;
    shell::Glob().workingYear = "2024";
  }

  // The 22 counters, each at `value` with `width`; counter 7 at `itemWidth`.
  void MakeCounters(int width = 15, int itemWidth = 12) {
    NPRO t;
    ASSERT_TRUE(t.IsOpen());
    for (int r = 1; r <= 22; ++r) {
      ASSERT_TRUE(t.Append());
      const int w = r == 7 ? itemWidth : width;
      ASSERT_TRUE(t.LEN(w));
      ASSERT_TRUE(t.N(std::string(w - 1, ' ') + "0"));
      ASSERT_TRUE(t.Commit());
      t.Unlock();
    }
  }
  std::string Counter(int record) {
    NPRO t({}, true, true);
    t.GoTo(record);
    return rt::RTrim(t.N());
  }

  shell::GlobalsGuard globalsGuard_;
};

}  // namespace documents::testsupport

#endif  // ZUBO_RECORDS_DOCUMENTS_TEST_SUPPORT_H_
