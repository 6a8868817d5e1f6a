// PROPFILE and the printer list against a private CUPS scheduler.
#include <gtest/gtest.h>

#include "pdf/printer_list.h"
#include "pdf/propfile.h"
#include "pdf/test_support.h"
#include "platform/print/test_cups_server.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

TEST(PropFileCupsTest, ListMergesQueuesAndPrintsOnTheNamedOne) {
  print_test::TestCupsServer server;
  ZUBO_REQUIRE_CUPS(server);
  ASSERT_TRUE(server.AddQueue("Laser"));
  ASSERT_TRUE(server.AddQueue("Laser_2"));
  ASSERT_TRUE(server.SetDefault("Laser"));
  rt::RecordingSink sink;
  rt::ScopedMessageSink scoped(sink);
  testing_support::TempDir folder;
  ASSERT_TRUE(testing_support::WriteFileBytes(folder.file("lpr.ini"), "Ufficio;192.168.1.20;9100;;X\r\n"));

  const pdf::PrinterList list = pdf::GETPRINTERLIST(folder.path());
  EXPECT_EQ(pdf::VIEWLPR(list), (std::vector<std::string>{"Laser", "Laser_2", "Ufficio"}));
  EXPECT_EQ(pdf::GETDEFPRINTER(list, print::SystemDefaultPrinter()), "Ufficio");

  pdf_test::TestWriter report;
  const std::string file = folder.file("report.pdf");
  ASSERT_TRUE(pdf::RunReport(report, file, [&] {
    report.Open();
    report.SetFont("helvetica", "", 10);
    report.AddPage();
    report.Cell(0, 10, "Stampa di prova", 1, 1);
    report.Output(file);
  }));
  const std::string bytes = testing_support::ReadFileBytes(file);
  EXPECT_TRUE(pdf::PROPFILE({file}, "Laser_2", 2, true, list, "Ufficio"));
  EXPECT_EQ(server.WaitForOutput("Laser_2", bytes.size() + 9), "copies=2\n" + bytes);
  EXPECT_TRUE(sink.Entries().empty());
  // The desktop's default queue is left as it was.
  EXPECT_EQ(print::SystemDefaultPrinter(), "Laser");
}

}  // namespace
