// The printer list file, the merge with the system's queues, and the logic
// of the printer list dialog.
#include "pdf/printer_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "pdf/printer_address.h"
#include "pdf/stampante.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf::PrinterEntry;
using pdf::PrinterList;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

PrinterEntry Queue(const std::string& name) { return {name, "usb://" + name, "", "", ""}; }

std::vector<std::string> Names(const PrinterList& list) { return pdf::VIEWLPR(list); }

class PrinterListTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;
};

TEST_F(PrinterListTest, ReadsFiveFieldsPerLine) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("lpr.ini"),
                             "Ufficio;192.168.1.20;9100;;X\r\n"
                             "Citt\xE0;10.0.0.1;9100;@PJL;\r\n"
                             "\r\n"
                             "Corta;1.2.3.4\r\n"
                             "Lunga;a;b;c;d;e\n"));
  const PrinterList list = pdf::ReadLprFile(dir_.file("lpr.ini"));
  EXPECT_EQ(list, (PrinterList{{"Ufficio", "192.168.1.20", "9100", "", "X"},
                               {"Città", "10.0.0.1", "9100", "@PJL", ""},
                               {"Corta", "1.2.3.4", "", "", ""},
                               {"Lunga", "a", "b", "c", "d"}}));
  EXPECT_TRUE(pdf::ReadLprFile(dir_.file("none.ini")).empty());
}

TEST_F(PrinterListTest, MergeComparesWholeNamesAndSorts) {
  const struct {
    const char* name;
    PrinterList registered, system;
    std::vector<std::string> expected;
  } cases[] = {
      {"queues not registered are added",
       {{"Ufficio", "192.168.1.20", "9100", "", "X"}}, {Queue("Ufficio Stampa"), Queue("Laser")},
       {"Laser", "Ufficio", "Ufficio Stampa"}},
      {"a longer registered name does not hide a queue", {{"Laser 2", "1.2.3.4", "9100", "", ""}},
       {Queue("Laser")}, {"Laser", "Laser 2"}},
      {"a queue beginning with another keeps both", {}, {Queue("Laser Color"), Queue("Laser")},
       {"Laser", "Laser Color"}},
      {"a registered queue is not added twice", {Queue("Laser")}, {Queue("Laser")}, {"Laser"}},
      {"letter case does not order", {}, {Queue("beta"), Queue("Alfa"), Queue("gamma")}, {"Alfa", "beta", "gamma"}},
      {"accented letters sort with their letter (Italian collation)",
       {{"Zebra", "10.0.0.9", "9100", "", ""}},
       {Queue("Èpson"), Queue("Olivetti"), Queue("Éta"), Queue("Etichette"), Queue("àrea"), Queue("Brother")},
       {"àrea", "Brother", "Èpson", "Éta", "Etichette", "Olivetti", "Zebra"}},
      {"nothing at all", {}, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(pdf::MergePrinterList(c.registered, c.system)), c.expected) << c.name;
}

TEST_F(PrinterListTest, DefaultPrinterIsTheProgramsOwn) {
  const PrinterList flagged = {{"A", "", "", "", ""}, {"B", "", "", "", "X1"}, {"C", "", "", "", "X"}};
  EXPECT_EQ(pdf::GETDEFPRINTER(flagged, "Desktop"), "B");
  EXPECT_EQ(pdf::GETDEFPRINTER({{"A", "", "", "", ""}}, "Desktop"), "Desktop");
  EXPECT_EQ(pdf::GETDEFPRINTER({}, std::nullopt), "");
}

TEST_F(PrinterListTest, NetworkPrintersHaveADottedAddress) {
  const struct {
    const char* address;
    bool network;
  } cases[] = {{"192.168.1.20", true}, {"192.168.1", false}, {"1.2.3.4.5", false},
               {"ipp://10.0.0.5/ipp", false}, {"", false}, {"laser.ufficio.local", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(pdf::IsNetworkPrinter({"P", c.address, "9100", "", ""}), c.network) << c.address;
  }
  // A queue (no port) is printed through the system whatever its device.
  EXPECT_FALSE(pdf::IsNetworkPrinter({"Laser", "laser", "", "", ""}));
}

TEST(PrinterAddressTest, Ipv4HostNamesAndPorts) {
  const struct {
    const char* text;
    bool ipv4, host;
  } addresses[] = {
      {"192.168.1.20", true, false}, {"0.0.0.0", true, false},     {"255.255.255.255", true, false},
      {"999.999.1.1", false, false}, {"256.1.1.1", false, false},  {"192.168.1", false, false},
      {"1.2.3.4.5", false, false},   {"010.0.0.1", false, false},  {"1.2.3.-4", false, false},
      {" 1.2.3.4", false, false},    {"laser", false, true},       {"laser-2.ufficio.local", false, true},
      {"-laser", false, false},      {"laser-", false, false},     {"a..b", false, false},
      {"laser_2", false, false},     {"laser.", false, false},     {"", false, false},
      {"1.2.3.4a", false, true},     {"città", false, false},
  };
  for (const auto& a : addresses) {
    EXPECT_EQ(pdf::IsIpv4Address(a.text), a.ipv4) << a.text;
    EXPECT_EQ(pdf::IsHostName(a.text), a.host) << a.text;
  }
  EXPECT_FALSE(pdf::IsHostName(std::string(64, 'a')));
  EXPECT_TRUE(pdf::IsHostName(std::string(63, 'a')));
  const struct {
    const char* text;
    std::optional<int> port;
  } ports[] = {{"9100", 9100}, {"1", 1}, {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
               {"abc", std::nullopt}, {"", std::nullopt}, {"91 00", std::nullopt}, {"-1", std::nullopt},
               {"0000009100", std::nullopt}};
  for (const auto& p : ports) EXPECT_EQ(pdf::ParsePort(p.text), p.port) << p.text;
}

TEST_F(PrinterListTest, FindPrefersTheWholeName) {
  const PrinterList list = {{"Laser Color", "", "", "", ""}, {"Laser", "", "", "", ""}, {"Ufficio 2", "", "", "", ""}};
  EXPECT_EQ(pdf::FindPrinter(list, "Laser")->name, "Laser");
  EXPECT_EQ(pdf::FindPrinter(list, "Laser C")->name, "Laser Color");
  EXPECT_EQ(pdf::FindPrinter(list, "Ufficio")->name, "Ufficio 2");
  EXPECT_EQ(pdf::FindPrinter(list, "Altro"), nullptr);
  EXPECT_EQ(pdf::FindPrinter(list, ""), nullptr);
}

TEST_F(PrinterListTest, NewLprWritesTheFileAndReportsFailure) {
  const PrinterList list = {{"Città  ", "10.0.0.1 ", "9100", "", "X"}, Queue("Laser")};
  ASSERT_TRUE(pdf::NEWLPR(dir_.path(), list));
  EXPECT_EQ(ReadFileBytes(dir_.file("lpr.ini")), "Citt\xE0;10.0.0.1;9100;;X\r\nLaser;usb://Laser;;;\r\n");
  EXPECT_EQ(pdf::ReadLprFile(dir_.file("lpr.ini"))[0].name, "Città");
  EXPECT_FALSE(pdf::NEWLPR(dir_.file("missing/"), list));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"Impossibile memorizzare le modifiche !"});
}

TEST_F(PrinterListTest, DialogEditsRowsNotNamePrefixes) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("lpr.ini"),
                             "Ufficio 2;10.0.0.2;9100;;\r\nUfficio;10.0.0.1;9100;;X\r\nLaser;10.0.0.3;9100;;\r\n"));
  pdf::STAMPANTE dialog(dir_.path(), {Queue("Laser Color")}, "Laser Color");
  EXPECT_EQ(Names(dialog.ALPR()), (std::vector<std::string>{"Laser", "Laser Color", "Ufficio", "Ufficio 2"}));
  EXPECT_EQ(dialog.CDEFPRINTER(), "Ufficio");
  ASSERT_EQ(dialog.CurrentRow(), 2u);  // the default printer's row

  // Deleting "Ufficio" removes that row, not "Ufficio 2".
  EXPECT_TRUE(dialog.ELIMINA());
  EXPECT_EQ(Names(dialog.ALPR()), (std::vector<std::string>{"Laser", "Laser Color", "Ufficio 2"}));
  EXPECT_EQ(ReadFileBytes(dir_.file("lpr.ini")),
            "Laser;10.0.0.3;9100;;\r\nLaser Color;usb://Laser Color;;;\r\nUfficio 2;10.0.0.2;9100;;\r\n");

  // A registered "Laser" is edited as itself although a queue "Laser Color" exists.
  dialog.SelectRow(0);
  const auto laser = dialog.MODIFICA();
  ASSERT_TRUE(laser);
  EXPECT_EQ(laser->mode, 'M');
  EXPECT_TRUE(dialog.SALVA(*laser, {"Laser", "10.0.0.9", "9101", true}));
  EXPECT_EQ(dialog.ALPR()[0], (PrinterEntry{"Laser", "10.0.0.9", "9101", "", "X"}));
  EXPECT_EQ(dialog.CDEFPRINTER(), "Laser");

  // A system queue: only its flag changes, and it cannot be deleted.
  dialog.SelectRow(1);
  const auto queue = dialog.MODIFICA();
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->mode, 'O');
  EXPECT_TRUE(dialog.SALVA(*queue, {"other", "x", "y", true}));
  EXPECT_EQ(dialog.ALPR()[1], (PrinterEntry{"Laser Color", "usb://Laser Color", "", "", "X"}));
  EXPECT_EQ(dialog.ALPR()[0].flag, "");  // exactly one default
  dialog.SelectRow(1);
  EXPECT_FALSE(dialog.ELIMINA());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non è possibile eliminare stampanti installate dal sistema operativo!"});

  // A new printer goes to the end until the list is loaded again.
  EXPECT_TRUE(dialog.SALVA(dialog.NUOVA(), {"Aaa ", "10.0.0.7", "9100", false}));
  EXPECT_EQ(dialog.ALPR().back().name, "Aaa");
  pdf::STAMPANTE reopened(dir_.path(), {Queue("Laser Color")}, std::nullopt);
  EXPECT_EQ(reopened.ALPR().front().name, "Aaa");
  EXPECT_EQ(reopened.CDEFPRINTER(), "Laser Color");
}

TEST_F(PrinterListTest, DialogRefusesSeparatorsInFields) {
  pdf::STAMPANTE dialog(dir_.path(), {}, std::nullopt);
  const struct {
    const char* name;
    const char* address;
    const char* port;
  } cases[] = {{"a;b", "1.2.3.4", "9100"}, {"a", "1.2.3.4;", "9100"}, {"a", "1.2.3.4", "91\r\n00"}, {"a\nb", "", ""}};
  for (const auto& c : cases) {
    EXPECT_FALSE(dialog.SALVA(dialog.NUOVA(), {c.name, c.address, c.port, false})) << c.name;
  }
  EXPECT_TRUE(dialog.ALPR().empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 4u);
  // Nothing to edit or delete without a row.
  EXPECT_FALSE(dialog.MODIFICA());
  EXPECT_FALSE(dialog.ELIMINA());
  // Deleting the only registered printer leaves an empty file.
  EXPECT_TRUE(dialog.SALVA(dialog.NUOVA(), {"Solo", "10.0.0.1", "9100", false}));
  dialog.SelectRow(0);
  EXPECT_TRUE(dialog.ELIMINA());
  EXPECT_EQ(ReadFileBytes(dir_.file("lpr.ini")), "");
}

}  // namespace
