// The run's printer pair: lpr.ini merged with the system queues, and the
// default printer chosen as the program decides (flagged entry first).
#include "pdf/run_printers.h"

#include <gtest/gtest.h>

#include "platform/testing/tempdir.h"

namespace {

TEST(RunPrinters, LoadMergesLprWithQueuesAndPicksTheDefault) {
  testing_support::TempDir dir;
  const pdf::PrinterList queues = {{"Laser Color", "ipp://localhost/printers/lc", "", "", ""}};
  struct Case {
    const char* lpr;
    std::optional<std::string> systemDefault;
    size_t entries;
    const char* expectedDefault;
  };
  const Case cases[] = {
      {"", std::nullopt, 1, ""},
      {"", std::string("Laser Color"), 1, "Laser Color"},
      {"Magazzino;192.168.1.50;9100;;\r\n", std::string("Laser Color"), 2, "Laser Color"},
      {"Magazzino;192.168.1.50;9100;;X\r\n", std::string("Laser Color"), 2, "Magazzino"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("lpr.ini"), c.lpr));
    pdf::LoadRunPrinters(dir.path(), queues, c.systemDefault);
    EXPECT_EQ(pdf::Printers().GALPR.size(), c.entries) << c.lpr;
    EXPECT_EQ(pdf::Printers().GCDEFPRINTER, c.expectedDefault) << c.lpr;
  }
}

}  // namespace
