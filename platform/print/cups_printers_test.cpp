// The CUPS layer against a private scheduler started by the test.
#include "platform/print/cups_printers.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>

#include "platform/print/test_cups_server.h"

namespace {

struct NotStarted {
  std::string problem = "cupsd is not installed";
  const std::string& Problem() const { return problem; }
};

void RequireNotStarted() {
  static const NotStarted server;
  ZUBO_REQUIRE_CUPS(server);
}

// A scheduler that does not start fails the test unless the skip is asked
// for: CI never passes with the print tests silently skipped.
TEST(CupsPrintersTest, SchedulerThatDoesNotStartFailsUnlessSkipAsked) {
  ::unsetenv("ZUBO_SKIP_CUPS_TESTS");
  EXPECT_FATAL_FAILURE(RequireNotStarted(), "did not start");
  EXPECT_FALSE(print_test::CupsTestsSkipped());
  ::setenv("ZUBO_SKIP_CUPS_TESTS", "1", 1);
  EXPECT_TRUE(print_test::CupsTestsSkipped());
  ::unsetenv("ZUBO_SKIP_CUPS_TESTS");
}

TEST(CupsPrintersTest, ListsQueuesAndPrintsWithCopies) {
  print_test::TestCupsServer server;
  ZUBO_REQUIRE_CUPS(server);
  ASSERT_TRUE(server.AddQueue("Laser"));
  ASSERT_TRUE(server.AddQueue("Laser_Color"));
  ASSERT_TRUE(server.SetDefault("Laser_Color"));

  const std::vector<print::SystemPrinter> printers = print::ListSystemPrinters();
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].name, "Laser");
  EXPECT_EQ(printers[0].device, "capture:" + server.OutputPath("Laser"));
  EXPECT_EQ(printers[1].name, "Laser_Color");
  EXPECT_EQ(print::SystemDefaultPrinter(), "Laser_Color");

  const std::string file = server.OutputPath("doc.pdf");
  std::ofstream(file, std::ios::binary) << "%PDF-1.3 data";
  std::string error;
  ASSERT_TRUE(print::PrintFile("Laser", file, 3, "doc.pdf", &error)) << error;
  EXPECT_EQ(server.WaitForOutput("Laser", 22), "copies=3\n%PDF-1.3 data");
  // An empty name prints on the desktop's default queue, which stays as it was.
  ASSERT_TRUE(print::PrintFile("", file, 1, "doc.pdf", &error)) << error;
  EXPECT_EQ(server.WaitForOutput("Laser_Color", 22), "copies=1\n%PDF-1.3 data");
  EXPECT_EQ(print::SystemDefaultPrinter(), "Laser_Color");

  EXPECT_FALSE(print::PrintFile("Missing", file, 1, "doc.pdf", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
