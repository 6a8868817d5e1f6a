// Tests that charge job orders: every write into a job order needs its
// header, so a test makes the headers of the job orders it charges.
#ifndef ZUBO_PLANT_JOB_TEST_SUPPORT_H_
#define ZUBO_PLANT_JOB_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "data/data_test_support.h"
#include "plant/commesse.h"
#include "plant/upcomm.h"

namespace plant::testsupport {

// Makes the job-order table of the year and one header per number.
inline void MakeJobOrders(const data::TableFolders& folders, std::initializer_list<std::string_view> numbers) {
  data::testsupport::MakeTables(folders, {"COMMESSE"});
  COMMESSE t;
  ASSERT_TRUE(t.IsOpen());
  for (const std::string_view n : numbers) {
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NPROT(JobKey(n, 12)) && t.STATO("G") && t.Commit());
    t.Unlock();
  }
}

// Deletes a job order's header, as the register of another window does.
inline void DeleteJobOrderHeader(std::string_view nprot) {
  COMMESSE t;
  ASSERT_TRUE(t.SetOrder("PROT"));
  ASSERT_TRUE(t.Seek(db::Value(JobKey(nprot, 12))) && !t.Eof());
  ASSERT_TRUE(t.RLock() && t.Delete() && t.Commit());
  t.Unlock();
}

}  // namespace plant::testsupport

#endif  // ZUBO_PLANT_JOB_TEST_SUPPORT_H_
