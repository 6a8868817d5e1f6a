#include "data/creaindici.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "base/totlo.h"
#include "data/counters.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/messages.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace creaindici_test {

namespace fs = std::filesystem;
using rt::RecordingSink;
using testing_support::TempDir;

std::string Text(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string("<not text>");
}

std::string R(std::string_view s, int width) { return rt::PadL(s, width); }

// A data folder with the year 2024 created table by table (no index yet),
// this workstation's operator logged in.
class CreaindiciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_.file("2024"));
    ASSERT_EQ(CREAMYDB(Year(), {}, true, {}), "");
    Glob().dataFolder = root_.path();
    Glob().workingYear = "2024";
    Glob().operatorName = "mario";
    Glob().settings.nbCod = 6;
    shell::ResetTotloState();
    SetTableFolders({root_.path(), root_.path(), Year()});
  }
  void TearDown() override {
    SetTableFolders({});
    shell::ResetTotloState();
  }

  std::string Year() const { return root_.file("2024/"); }
  static shell::Globals& Glob() { return shell::Glob(); }
  std::vector<std::string> Errors() const { return sink_.Texts(RecordingSink::Event::Error); }

  // Appends `count` items, codes 0 up, under the file lock.
  void AddItems(int count) {
    DataTable items(*FindTable("ITEMS"), Year());
    ASSERT_TRUE(items.FLock());
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(items.Append());
      ASSERT_TRUE(items.FieldPut("CODICE", rt::PadL(std::to_string(i), 6)));
      ASSERT_TRUE(items.Commit());
    }
    items.Unlock();
  }

  // Adds a document header to MOVIDOC.
  void Header(const std::string& causale, const std::string& numdoc, int year,
              const std::map<std::string, std::string>& more = {}) {
    DataTable m(*FindTable("MOVIDOC"), Year());
    ASSERT_TRUE(m.Append());
    ASSERT_TRUE(m.FieldPut("CAUSALE", causale));
    ASSERT_TRUE(m.FieldPut("NUMDOC", numdoc));
    ASSERT_TRUE(m.FieldPut("SEZ", std::string(" ")));
    ASSERT_TRUE(m.FieldPut("DATAPROT", rt::Date::FromYmd(year, 3, 1)));
    for (const auto& [field, value] : more) ASSERT_TRUE(m.FieldPut(field, value));
    ASSERT_TRUE(m.Commit());
  }
  void CounterSale(const std::string& nvend, const std::string& tr, const std::string& ndoc,
                   const std::string& sp) {
    DataTable v(*FindTable("VCORRISP"), Year());
    ASSERT_TRUE(v.Append());
    ASSERT_TRUE(v.FieldPut("NVEND", nvend));
    ASSERT_TRUE(v.FieldPut("TR", tr));
    ASSERT_TRUE(v.FieldPut("NDOC", ndoc));
    ASSERT_TRUE(v.FieldPut("SP", sp));
    ASSERT_TRUE(v.Commit());
  }
  std::vector<std::string> Counters() {
    DataTable npro(*FindTable("NPRO"), Year(), true, true);
    std::vector<std::string> out;
    for (uint32_t n = 1; n <= npro.LastRec(); ++n) {
      npro.GoTo(n);
      out.push_back(Text(npro, "N"));
    }
    return out;
  }
  std::string NproLen(uint32_t n) {
    DataTable npro(*FindTable("NPRO"), Year(), true, true);
    npro.GoTo(n);
    const db::Value v = npro.FieldGet("LEN");
    return rt::Str(std::get<double>(v), 2, 0);
  }

  TempDir root_;
  shell::GlobalsGuard globals_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

// The tags another reader of the format (the Perl XBase library, as its
// index_dump uses it) finds in each of `cdxs`, sorted, by file. One Perl run
// reads them all: a run per file cost most of the test's time.
std::map<std::string, std::vector<std::string>> DumpedTags(const std::vector<std::string>& cdxs) {
  std::string command =
      "/usr/bin/perl -MXBase::Index -e 'for my $f (@ARGV) { my $i = XBase::Index->new($f, type => \"C\");"
      " if (!$i) { print \"$f\\t\", XBase::Index->errstr, \"\\n\"; next } print \"$f\\t$_\\n\" for $i->tags }'";
  for (const std::string& cdx : cdxs) command += " '" + cdx + "'";
  std::map<std::string, std::vector<std::string>> tags;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return tags;
  char line[512];
  while (fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t tab = s.find('\t');
    tags[s.substr(0, tab)].push_back(tab == std::string::npos ? s : rt::Upper(s.substr(tab + 1)));
  }
  pclose(p);
  for (auto& [file, list] : tags) std::sort(list.begin(), list.end());
  return tags;
}

TEST_F(CreaindiciTest, AFreshYearGetsEveryTagInOrderAndTwentyTwoCounters) {
  PROGWIN progress;
  std::vector<std::string> captions;
  progress.SetView([&captions](const PROGWIN& w) {
    if (captions.empty() || captions.back() != w.Caption()) captions.push_back(w.Caption());
  });
  const RebuildReport report = CREAINDICI({&progress, {}});
  EXPECT_TRUE(report.flagTaken);
  EXPECT_TRUE(report.busy.empty());
  EXPECT_TRUE(report.countersRebuilt);
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(shell::TotloValue(), "") << "the flag is given back";

  const bool haveDump = access("/usr/share/perl5/XBase/Index.pm", R_OK) == 0;
  std::map<std::string, std::vector<std::string>> expected;  // sorted tags by .cdx file
  int tags = 0;
  for (const int group : {2, 3}) {
    for (const TableDef& def : STRUFILAPP(group)) {
      const DataTable t(def, Year(), true, true);
      ASSERT_TRUE(t.IsOpen()) << def.file;
      ASSERT_EQ(t.OrderCount(), static_cast<int>(def.tags.size())) << def.file;
      std::vector<std::string> listed;
      for (size_t i = 0; i < def.tags.size(); ++i) {
        EXPECT_EQ(rt::Upper(t.OrderName(static_cast<int>(i) + 1)), rt::Upper(def.tags[i].name)) << def.file;
        listed.push_back(rt::Upper(def.tags[i].name));
      }
      tags += static_cast<int>(def.tags.size());
      if (!def.tags.empty()) {
        std::sort(listed.begin(), listed.end());
        expected[Year() + std::string(def.file) + ".cdx"] = listed;
      }
    }
  }
  if (haveDump) {
    std::vector<std::string> files;
    for (const auto& [file, listed] : expected) files.push_back(file);
    EXPECT_EQ(DumpedTags(files), expected);
  }
  EXPECT_EQ(report.tagsBuilt, tags);
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Ricostruzione indice " + Year() + "movidoc"), 1);

  const std::vector<std::string> n = Counters();
  ASSERT_EQ(n.size(), 22u);
  const int widths[22] = {12, 15, 15, 15, 15, 15, 6, 10, 7, 7, 7, 7, 10, 12, 5, 15, 10, 10, 10, 10, 10, 10};
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(n[i], rt::PadR(R("0", widths[i]), 15)) << "record " << i + 1;
    EXPECT_EQ(NproLen(i + 1), rt::Str(widths[i], 2, 0)) << "record " << i + 1;
  }
}

// While a tag of a large table is built the window is repainted with the
// bar moving, about once per hundredth of the table, not only between tags.
TEST_F(CreaindiciTest, TheBarMovesWhileATagIsBuilt) {
  AddItems(3000);
  PROGWIN progress;
  std::vector<int> positions;  // seen while building the first tag of ITEMS
  bool inItems = false;
  std::string tag;
  progress.SetView([&](const PROGWIN& w) {
    if (w.Caption() == "Ricostruzione indice " + Year() + "items" && (tag.empty() || tag == w.Message())) {
      inItems = true;
      tag = w.Message();
      positions.push_back(w.Position());
    } else if (inItems) {
      inItems = false;
    }
  });
  ASSERT_TRUE(CREAINDICI({&progress, {}}).flagTaken);
  ASSERT_FALSE(positions.empty());
  EXPECT_GT(std::count_if(positions.begin(), positions.end(), [](int p) { return p > 1 && p < 3000; }), 50);
  EXPECT_LE(positions.size(), 110u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_GE(positions.back(), 2990);
}

TEST_F(CreaindiciTest, CountersComeFromTheStoredDocuments) {
  // NPRO as an older year left it: 12 records.
  {
    DataTable npro(*FindTable("NPRO"), Year());
    for (int i = 1; i <= 12; ++i) {
      ASSERT_TRUE(npro.Append());
      npro.FieldPut("N", std::string(i == 8 ? "77" : "5"));
      npro.FieldPut("LEN", i == 7 ? 8.0 : 0.0);
    }
    ASSERT_TRUE(npro.Commit());
  }
  ASSERT_EQ(CREAINDICI().busy.size(), 0u);  // the documents below need the tags
  // Sales orders 1-40 of the year, then an irregular 41/B.
  for (int i = 1; i <= 40; ++i) Header("BVO", R(std::to_string(i), 15), 2024);
  Header("BVO", "41/B", 2024);
  // Purchase orders: the last regular one is dated in the previous year.
  Header("BAO", R("7", 15), 2023);
  Header("BAO", "000008", 2024);
  // Invoices: 12 without section, a later one of section "P".
  Header("BVF", R("12", 15), 2024);
  Header("BVF", R("30", 15), 2024, {{"SEZ", "P"}});
  // Outgoing stock movements of several kinds.
  Header("BVD", R("3", 15), 2024);
  Header("SV_", R("9", 15), 2024);
  Header("BAD", R("99", 15), 2024);
  // Protocols, journal and VAT registers, e-invoice progressive.
  Header("BVN", R("2", 15), 2024, {{"NUMPROT", R("120", 12)}, {"ORDIVA", R("44", 7)}});
  Header("BAF", R("5", 15), 2024, {{"NUMPROT", R("121", 12)}, {"ORDIVA", R("45", 7)}, {"TIPOCAU", "C"}});
  Header("PN_", "", 2024, {{"ORDINE", R("300", 7)}, {"NPROGPA", "00017"}});
  // A journal entry of accounting type "E" numbers the third VAT register.
  Header("", "", 2024, {{"NUMPROT", R("119", 12)}, {"ORDIVA", R("8", 7)}, {"TIPOCAU", "E"}});
  // Invoices booked in the public administration's and the EU purchases'
  // registers hold those registers' numbers, not their side's.
  Header("BVF", R("13", 15), 2024, {{"NUMPROT", R("118", 12)}, {"ORDIVA", R("60", 7)}, {"TIPOCAU", "P"}, {"SEZ", "P"}});
  Header("BAF", R("6", 15), 2024, {{"NUMPROT", R("117", 12)}, {"ORDIVA", R("9", 7)}, {"TIPOCAU", "E"}});
  CounterSale(R("15", 10), "X", R("4", 10), " ");
  CounterSale(R("16", 10), "X", R("6", 10), "A");
  CounterSale(R("17", 10), "X", R("2", 10), "B");
  CounterSale(R("18", 10), "Y", R("50", 10), " ");
  ASSERT_TRUE(shell::RWVALINI(true, true, {{"RiFi", "AllProt", "A;B"}}).empty());

  const RebuildReport report = CREAINDICI({nullptr, [](bool report) {
                                             EXPECT_TRUE(report);
                                             return R("31", 8);
                                           }});
  ASSERT_TRUE(report.countersRebuilt);
  const std::vector<std::string> n = Counters();
  ASSERT_EQ(n.size(), 22u);
  auto N = [&n](int record) { return rt::RTrim(n[record - 1]); };
  EXPECT_EQ(N(1), R("121", 12));
  EXPECT_EQ(N(2), R("0", 15)) << "no regular purchase order of the year";
  EXPECT_EQ(N(3), R("40", 15)) << "41/B is not regular";
  EXPECT_EQ(N(4), R("9", 15));
  EXPECT_EQ(N(5), R("12", 15));
  EXPECT_EQ(N(6), R("2", 15));
  EXPECT_EQ(N(7), R("31", 8));
  EXPECT_EQ(NproLen(7), " 8") << "the stored item-code width is kept";
  EXPECT_EQ(N(8), R("77", 10)) << "kept";
  EXPECT_EQ(N(9), R("300", 7));
  EXPECT_EQ(N(10), R("44", 7));
  EXPECT_EQ(N(11), R("45", 7));
  EXPECT_EQ(N(12), R("9", 7)) << "type \"E\" entries only, never the purchase register of type \"C\"";
  EXPECT_EQ(N(13), R("0", 10));
  EXPECT_EQ(N(14), R("0", 12));
  EXPECT_EQ(N(15), "00017");
  EXPECT_EQ(N(16), R("30", 15));
  EXPECT_EQ(N(17), R("18", 10));
  EXPECT_EQ(N(18), R("4", 10));
  EXPECT_EQ(N(19), R("6", 10));
  EXPECT_EQ(N(20), R("2", 10));
  EXPECT_EQ(N(21), R("0", 10));
  EXPECT_EQ(N(22), R("0", 10));
}

// A payment, refund or down payment carries its document's number: the
// receipts of last year's invoices 7 and 9-P recorded this year leave the
// counters to the year's own documents.
TEST_F(CreaindiciTest, PaymentsOfLastYearsDocumentsAreNotCounted) {
  ASSERT_EQ(CREAINDICI().busy.size(), 0u);
  Header("BVF", R("2", 15), 2024);
  Header("BVN", R("1", 15), 2024);
  for (const char* causale : {"PVF", "PVN", "PVO", "PAO"}) Header(causale, R("7", 15), 2024);
  Header("PVF", R("9-P", 15), 2024);
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const std::vector<std::string> n = Counters();
  ASSERT_EQ(n.size(), 22u);
  const std::pair<int, std::string> expected[] = {{2, "0"}, {3, "0"}, {4, "0"}, {5, "2"}, {6, "1"}, {16, "0"}};
  for (const auto& [record, value] : expected) EXPECT_EQ(rt::RTrim(n[record - 1]), R(value, 15)) << record;
}

// A register's numbers are drawn by documents' entries, payments' entries
// and hand entries alike (no causale, the reason's type alone), and the
// sales register's print numbers the corrispettivi ("O") in its own run:
// each counter stands past the highest number its register holds, whoever
// holds it. The public administration's register has no counter.
TEST_F(CreaindiciTest, RegisterCountersPassEveryNumberTheirRegisterHolds) {
  ASSERT_EQ(CREAINDICI().busy.size(), 0u);
  const struct {
    const char* causale;
    const char* type;
    const char* ordiva;
  } headers[] = {
      {"BVF", "V", "1"},  {"PVF", "V", "2"}, {"", "V", "3"},  {"", "O", "4"},   // sales
      {"BAF", "A", "2"},  {"", "A", "70"},  {"PAF", "A", "5"},                  // purchases
      {"BAF", "E", "3"},  {"", "E", "6"},                                       // EU purchases
      {"BVF", "P", "90"}, {"", "G", ""},                                        // none
      {"BVN", "", "1"},   {"BAF", "", "9"},  // numbered at the save by an earlier version
  };
  int protocol = 0;
  for (const auto& h : headers) {
    Header(h.causale, "", 2024,
           {{"NUMPROT", R(std::to_string(++protocol), 12)}, {"TIPOCAU", h.type}, {"ORDIVA", R(h.ordiva, 7)}});
  }
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const std::vector<std::string> n = Counters();
  ASSERT_EQ(n.size(), 22u);
  EXPECT_EQ(rt::RTrim(n[9]), R("4", 7)) << "sales";
  EXPECT_EQ(rt::RTrim(n[10]), R("70", 7)) << "purchases";
  EXPECT_EQ(rt::RTrim(n[11]), R("6", 7)) << "EU purchases";
}

// The folder's own year tells which numbers are regular, whatever the
// working year: the year before, rebuilt while the next one is being made,
// keeps its numbers, and one dated in the year before it still does not
// count. A folder not named by a year counts the working year.
TEST_F(CreaindiciTest, AYearsCountersCountItsOwnYearWhateverTheWorkingYear) {
  ASSERT_EQ(CREAINDICI().busy.size(), 0u);
  Header("BVF", R("6", 15), 2024);
  Header("BAO", R("4", 15), 2024);
  Header("BAO", R("9", 15), 2023);
  Glob().workingYear = "2025";
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const std::vector<std::string> n = Counters();
  ASSERT_EQ(n.size(), 22u);
  EXPECT_EQ(rt::RTrim(n[4]), R("6", 15));
  EXPECT_EQ(rt::RTrim(n[1]), R("4", 15));
  for (const auto& [folder, year] : std::vector<std::pair<std::string, int>>{
           {"/d/2024/", 2024}, {"/d/2024", 2024}, {"C:\\d\\2023\\", 2023}, {"/d/anno/", 2025}, {"/d/20245/", 2025}}) {
    EXPECT_EQ(CounterYear(folder, 2025), year) << folder;
  }
}

TEST_F(CreaindiciTest, ATableInUseElsewhereIsReportedAndTheCountersAreLeftAlone) {
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const std::vector<std::string> before = Counters();
  sink_.Clear();
  DataTable items(*FindTable("ITEMS"), Year());  // another workstation
  ASSERT_TRUE(items.IsOpen());
  const RebuildReport report = CREAINDICI();
  EXPECT_EQ(report.busy, std::vector<std::string>{"items"});
  EXPECT_FALSE(report.countersRebuilt);
  int listed = 0;
  for (const int group : {2, 3}) {
    for (const TableDef& def : STRUFILAPP(group)) listed += static_cast<int>(def.tags.size());
  }
  EXPECT_EQ(report.tagsBuilt, listed - static_cast<int>(FindTable("ITEMS")->tags.size()))
      << "every other table was rebuilt";
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "L' archivio ITEMS è occupato,\rla ricostruzione dell'indice è fallita !!\r"
            "AVVIARE di nuovo la MANUTENZIONE prima di lavorare.");
  EXPECT_EQ(Counters(), before);
  EXPECT_EQ(shell::TotloValue(), "");
}

TEST_F(CreaindiciTest, TablesHeldByAnotherProcessAreNamedTogether) {
  int up[2], down[2];  // child to parent, parent to child
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  const pid_t child = fork();
  if (child == 0) {
    db::DbServer movidoc, items;
    const bool ok = movidoc.Open(Year() + "movidoc.tdz") && items.Open(Year() + "items.tdz");
    const char c = ok ? '1' : '0';
    if (write(up[1], &c, 1) != 1) _exit(2);
    char stop;
    if (read(down[0], &stop, 1) < 0) _exit(3);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(up[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  const RebuildReport report = CREAINDICI();
  const char stop = 's';
  ASSERT_EQ(write(down[1], &stop, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (const int fd : {up[0], up[1], down[0], down[1]}) close(fd);
  EXPECT_EQ(report.busy, (std::vector<std::string>{"items", "movidoc"}));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "Gli archivi :\r- ITEMS,\r- MOVIDOC,\rsono occupati,\rla ricostruzione dell'indice è fallita !!\r"
            "AVVIARE di nuovo la MANUTENZIONE prima di lavorare.");
}

TEST_F(CreaindiciTest, AFlagHeldElsewhereStopsEverything) {
  ini::IniFile shared(root_.file("zubo.ini"));
  ASSERT_TRUE(shared.WriteString("Srv", "TotLo", "4luigi"));
  const RebuildReport report = CREAINDICI();
  EXPECT_FALSE(report.flagTaken);
  EXPECT_EQ(report.tagsBuilt, 0);
  EXPECT_FALSE(fs::exists(Year() + "movidoc.cdx"));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
}

// Each run builds every tag again over the pages of the one it replaces and
// cuts what is left unused at the end: the index file of a table comes out
// no bigger than a fresh one.
TEST_F(CreaindiciTest, RunAfterRunTheIndexFileDoesNotGrow) {
  AddItems(2000);
  const std::string cdx = Year() + "items.cdx";
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const auto first = fs::file_size(cdx);
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(CREAINDICI().countersRebuilt);
    EXPECT_LE(fs::file_size(cdx), first) << "run " << run;
  }
  // A file grown by pages nobody uses (as repairs of old left it) comes out
  // as small as a fresh one.
  fs::resize_file(cdx, fs::file_size(cdx) + 400 * 512);
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  EXPECT_LE(fs::file_size(cdx), first);
  DataTable items(*FindTable("ITEMS"), Year());
  ASSERT_TRUE(items.IsOpen());
  EXPECT_TRUE(items.CheckIndexes().ok()) << items.CheckIndexes().ToString();
}

TEST_F(CreaindiciTest, UnlistedTagsStayAndListedTagsKeepTheirPlace) {
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  {
    DataTable iva(*FindTable("IVA"), Year(), false);
    db::OrderSpec extra;
    extra.tag = "EXTRA";
    extra.key = "DESCRIZ";
    ASSERT_TRUE(iva.CreateOrder(extra));
  }
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const DataTable iva(*FindTable("IVA"), Year());
  const auto& tags = FindTable("IVA")->tags;
  ASSERT_EQ(iva.OrderCount(), static_cast<int>(tags.size()) + 1);
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(rt::Upper(iva.OrderName(static_cast<int>(i) + 1)), rt::Upper(tags[i].name));
  }
  EXPECT_EQ(iva.OrderName(iva.OrderCount()), "EXTRA");
}

TEST_F(CreaindiciTest, ATemplateYearGetsItsTagsButNoCounters) {
  fs::create_directory(root_.file("vuoti"));
  ASSERT_EQ(CREAMYDB(root_.file("vuoti/"), {}, true, {}), "");
  SetTableFolders({root_.path(), root_.path(), root_.file("vuoti/")});
  const RebuildReport report = CREAINDICI();
  EXPECT_GT(report.tagsBuilt, 0);
  EXPECT_FALSE(report.countersRebuilt);
  EXPECT_EQ(fs::file_size(root_.file("vuoti/npro.tdz")), fs::file_size(Year() + "npro.tdz"));
  const DataTable npro(*FindTable("NPRO"), root_.file("vuoti/"));
  EXPECT_EQ(const_cast<DataTable&>(npro).LastRec(), 0u);
}

TEST_F(CreaindiciTest, TheCounterPassStopsWhenATableDoesNotOpen) {
  fs::remove(Year() + "vcorrisp.tdz");
  const RebuildReport report = CREAINDICI();
  EXPECT_TRUE(report.busy.empty());
  EXPECT_FALSE(report.countersRebuilt);
  EXPECT_TRUE(Counters().empty()) << "nothing written";
  ASSERT_FALSE(Errors().empty());
  EXPECT_NE(Errors().back().find("VCORRISP"), std::string::npos);
}

TEST_F(CreaindiciTest, CountersPastTheTwentySecondAreRemoved) {
  {
    DataTable npro(*FindTable("NPRO"), Year());
    for (int i = 1; i <= 25; ++i) {
      ASSERT_TRUE(npro.Append());
      npro.FieldPut("N", std::to_string(i));
    }
    ASSERT_TRUE(npro.Commit());
    ASSERT_TRUE(npro.GoTo(13));
    ASSERT_TRUE(npro.Delete());
    ASSERT_TRUE(npro.Commit());
  }
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  const std::vector<std::string> n = Counters();
  ASSERT_EQ(n.size(), 22u);
  EXPECT_EQ(rt::RTrim(n[7]), R("8", 10)) << "record 8 kept";
  EXPECT_EQ(rt::RTrim(n[12]), R("13", 10)) << "a deleted counter is recalled with its value";
  EXPECT_EQ(rt::RTrim(n[13]), R("14", 12));
}

// The pass the open checks send the user to must mend a broken index.
TEST_F(CreaindiciTest, ACorruptIndexIsRebuilt) {
  ASSERT_TRUE(CREAINDICI().countersRebuilt);
  ASSERT_TRUE(testing_support::WriteFileBytes(Year() + "iva.cdx", std::string(1024, 'x')));
  const RebuildReport report = CREAINDICI();
  EXPECT_TRUE(report.busy.empty());
  const DataTable iva(*FindTable("IVA"), Year());
  EXPECT_TRUE(iva.IsOpen()) << iva.Status().ToString();
  EXPECT_TRUE(iva.OpenCheckPassed());
}

}  // namespace creaindici_test
}  // namespace data
