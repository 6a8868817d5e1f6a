// The CUPS layer against a private scheduler started by the test.
#include "platform/print/cups_printers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/print/test_cups_server.h"

namespace {

TEST(CupsPrintersTest, ListsQueuesAndPrintsWithCopies) {
  print_test::TestCupsServer server;
  if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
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
