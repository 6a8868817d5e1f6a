// Lot codes across a new year: protocols start again every year, so two
// years hold lines of equal keys; each line's dialog, labels and search see
// only the codes of their own line and year, whatever was given, removed or
// deleted on the other side.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/lockr.h"
#include "data/table_folders.h"
#include "documents/form/stampa_lab.h"
#include "documents/lines/giormag.h"
#include "plant/tcode.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "production/core/trackfind.h"
#include "production/core/trackin.h"

namespace production {
namespace {

// Two years under one data folder; the working year is 2025, made from 2024.
class LotYearsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = root_.file("data/");
    for (const char* year : {"2024", "2025"}) {
      std::filesystem::create_directories(data_ + year);
      data::testsupport::MakeTables(Folders(year), {"GIORMAG", "MOVIDOC", "TCODE", "ITEMS", "LOCK"});
      auto items = data::OpenTable("ITEMS", Folder(year));
      for (const char* code : {"A1", "B2", "C3", "D4", "E5"}) {
        ASSERT_TRUE(items->Append());
        items->PutText("CODICE", code);
        items->PutText("TIPO", "I");
        ASSERT_TRUE(items->Commit());
        items->Unlock();
      }
    }
    shell::Glob().dataFolder = data_;
    UseYear("2025");
  }
  void TearDown() override { data::SetTableFolders({}); }

  std::string Folder(const std::string& year) const { return data_ + year + "/"; }
  data::TableFolders Folders(const std::string& year) const { return {data_, root_.file("prog/"), Folder(year)}; }
  void UseYear(const std::string& year) {
    shell::Glob().workingYear = year;
    shell::Glob().yearFolder = Folder(year);
    data::SetTableFolders(Folders(year));
  }

  static std::string Protocol(int n) { return rt::PadL(std::to_string(n), 12); }
  static std::string Key(int n) { return Protocol(n) + "    1"; }

  // A transport document of `year` with one line of `item`.
  void Ddt(const std::string& year, int protocol, const std::string& causale, const std::string& item, double qta,
           const std::string& numdoc, const std::string& name) {
    auto h = data::OpenTable("MOVIDOC", Folder(year));
    ASSERT_TRUE(h->Append());
    h->PutText("NUMPROT", Protocol(protocol));
    h->PutText("CAUSALE", causale);
    h->PutText("NUMDOC", numdoc);
    h->PutText("NOME", name);
    h->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(std::stoi(year), year == "2024" ? 12 : 1, 10)));
    if (!numdoc.empty()) h->FieldPut("DATADOC", db::Value(rt::Date::FromYmd(std::stoi(year), year == "2024" ? 12 : 1, 10)));
    ASSERT_TRUE(h->Commit());
    h->Unlock();
    documents::GIORMAG g(Folder(year));
    ASSERT_TRUE(g.Append());
    g.DPROT(Protocol(protocol));
    g.CODICE(item);
    g.DESCRIZ("ARTICOLO " + item);
    g.QTA(qta);
    g.NEXTRIG(Key(protocol));
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }

  // The lot dialog of a document's line, in the year's own tables.
  struct Dialog {
    std::unique_ptr<documents::GIORMAG> lines;
    std::unique_ptr<plant::TCODE> codes;
    std::unique_ptr<TrackinLogic> logic;
  };
  Dialog Open(const std::string& year, int protocol, const std::string& autoCode = "AUTO") {
    Dialog d;
    d.lines = std::make_unique<documents::GIORMAG>(Folder(year));
    d.lines->SetOrder("NRIGA");
    d.lines->OrderScope(db::DbServer::kTop, db::Value(Protocol(protocol)));
    d.lines->OrderScope(db::DbServer::kBottom, db::Value(Protocol(protocol)));
    d.lines->GoTop();
    d.codes = std::make_unique<plant::TCODE>(Folder(year));
    d.logic = std::make_unique<TrackinLogic>(*d.lines, autoCode, true, d.codes.get());
    return d;
  }
  static std::vector<std::string> Listed(Dialog& d) {
    std::vector<std::string> out;
    plant::TCODE& t = d.logic->Table();
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back(rt::RTrim(t.Code()) + " x" + std::to_string(WholeUnits(t.QCODE())));
    return out;
  }

  // The lot texts of the labels of a document (type 2), printed in `year`.
  std::vector<std::string> Labels(const std::string& year, int protocol) {
    UseYear(year);
    documents::GIORMAG g(Folder(year), true, true);
    g.SetOrder("NRIGA");
    g.OrderScope(db::DbServer::kTop, db::Value(Protocol(protocol)));
    g.OrderScope(db::DbServer::kBottom, db::Value(Protocol(protocol)));
    std::vector<std::string> out;
    for (const auto& label : documents::form::STAMPA_LAB(g, 1, 2)) out.push_back(label[4]);
    UseYear("2025");
    return out;
  }

  // The new year: the lot table comes over whole, each row with its year.
  void NewYearCopiesTheLots() {
    plant::TCODE from(Folder("2024"), true, true);
    plant::TCODE to(Folder("2025"));
    from.SetOrder(0);
    for (from.GoTop(); !from.Eof(); from.Skip()) {
      ASSERT_TRUE(to.Append());
      ASSERT_TRUE(to.NRIGA(from.NRIGA()) && to.Code(from.Code()) && to.QCODE(from.QCODE()) && to.ANNO(from.ANNO()));
      ASSERT_TRUE(to.Commit());
      to.Unlock();
    }
  }

  // What the search lists for `code`, year by year from 2025.
  std::vector<std::string> Search(const std::string& code) {
    TrackfindLogic find(data_, "2025", {"2024", "2025"});
    std::vector<std::string> out;
    for (int step = 0; step < 2; ++step) EXPECT_EQ(find.FIND(code), TrackfindLogic::Step::kSearched);
    for (const FoundLot& r : find.Found()) out.push_back(rt::AllTrim(r.code) + " " + r.movement + " " + rt::RTrim(r.name));
    return out;
  }

  testing_support::TempDir root_;
  std::string data_;
  shell::GlobalsGuard globals_;
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(LotYearsTest, EachLineSeesTheCodesOfItsOwnYearOnly) {
  // December 2024: DDT 3 coded LX7 for its 4 pieces, DDT 4 coded LX9, DDT 5
  // coded LX5.
  Ddt("2024", 3, "BVD", "A1", 4, "3", "ROSSI SPA");
  Ddt("2024", 4, "BVD", "B2", 1, "4", "ROSSI SPA");
  Ddt("2024", 5, "BVD", "E5", 1, "5", "ROSSI SPA");
  {
    Dialog d = Open("2024", 3, "LX7");
    sink_.AnswerNext(true);
    ASSERT_TRUE(d.logic->NUOVO(""));
    ASSERT_TRUE(Open("2024", 4).logic->NUOVO("LX9"));
    ASSERT_TRUE(Open("2024", 5).logic->NUOVO("LX5"));
  }
  NewYearCopiesTheLots();
  // Back in December: LX9 removed in its dialog, DDT 5 deleted with its codes.
  {
    Dialog d = Open("2024", 4);
    ASSERT_TRUE(d.logic->ELIMINA());
    plant::TCODE codes(Folder("2024"));
    std::vector<uint32_t> rows;
    ASSERT_TRUE(plant::LockLineCodes(codes, Key(5), 1, rows));
    ASSERT_EQ(rows.size(), 1u);
    for (const uint32_t r : rows) ASSERT_TRUE(codes.GoTo(r) && codes.Delete() && codes.Commit());
    data::UNLOCKR(codes);
  }
  // January 2025: purchase DDTs with the same protocols.
  Ddt("2025", 3, "BAD", "C3", 1, "77", "VERDI FORNITURE");
  Ddt("2025", 4, "BAD", "D4", 1, "78", "VERDI FORNITURE");
  Ddt("2025", 5, "BAD", "E5", 2, "79", "VERDI FORNITURE");

  // The dialog of January's DDT 3 starts empty and takes its one code.
  {
    Dialog d = Open("2025", 3);
    EXPECT_EQ(d.logic->Caption(), "Q.tà 1 : 0 Codici");
    EXPECT_TRUE(Listed(d).empty());
    EXPECT_TRUE(d.logic->NUOVO("N1"));
    EXPECT_EQ(d.logic->Caption(), "Q.tà 1 : 1 Codici");
    EXPECT_EQ(Listed(d), std::vector<std::string>{"N1 x1"});
  }
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());
  EXPECT_EQ(Open("2025", 4).logic->Caption(), "Q.tà 1 : 0 Codici");
  EXPECT_EQ(Open("2025", 5).logic->Caption(), "Q.tà 2 : 0 Codici");
  // December's DDT 3 keeps its own codes, untouched by January's.
  {
    Dialog d = Open("2024", 3);
    EXPECT_EQ(d.logic->Caption(), "Q.tà 4 : 4 Codici");
    EXPECT_EQ(Listed(d), std::vector<std::string>{"LX7 x4"});
    EXPECT_FALSE(d.logic->AddEnabled());
  }

  EXPECT_EQ(Labels("2025", 3), std::vector<std::string>{"N1"});
  EXPECT_EQ(Labels("2025", 4), std::vector<std::string>{""});
  EXPECT_EQ(Labels("2025", 5), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Labels("2024", 3), std::vector<std::string>(4, "LX7"));

  EXPECT_EQ(Search("LX7"), std::vector<std::string>{"A1 VENDITA DDT n° 3 del 10/12/24 ROSSI SPA"});
  EXPECT_TRUE(Search("LX9").empty());
  EXPECT_TRUE(Search("LX5").empty());
  EXPECT_EQ(Search("N1"), std::vector<std::string>{"C3 ACQUISTO DDT n° 77 del 10/01/25 VERDI FORNITURE"});

  // January's DDT 3 deleted: its deletion takes its own code only, never
  // December's copy under the same key.
  plant::TCODE codes(Folder("2025"));
  std::vector<uint32_t> rows;
  ASSERT_TRUE(plant::LockLineCodes(codes, Key(3), 1, rows));
  data::UNLOCKR(codes);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(codes.GoTo(rows[0]));
  EXPECT_EQ(rt::RTrim(codes.Code()), "N1");
}

// A purchase typed without the supplier's number and date says so.
TEST_F(LotYearsTest, APurchaseWithoutTheSuppliersReferencesSaysSo) {
  Ddt("2025", 3, "BAD", "C3", 1, "", "VERDI FORNITURE");
  ASSERT_TRUE(Open("2025", 3).logic->NUOVO("N1"));
  EXPECT_EQ(Search("N1"),
            std::vector<std::string>{"C3 ACQUISTO DDT (senza numero e data del fornitore) VERDI FORNITURE"});
}

// The structure upgrade names the year of every stored row: a row that the
// year before's table also holds (same key, code and units, as many times as
// it holds it) is that year's copy, the rest the year's own; the year
// before's rows, not yet upgraded, are read by the same rule.
TEST_F(LotYearsTest, TheUpgradeGivesStoredRowsTheirYears) {
  const auto add = [this](const std::string& year, int key, const std::string& code, double units) {
    plant::TCODE t(Folder(year));
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NRIGA(Key(key)) && t.Code(code) && t.QCODE(units) && t.Commit());
    t.Unlock();
  };
  add("2024", 3, "LX7", 4);
  add("2024", 4, "LX8", 1);
  add("2024", 4, "LX8", 1);
  // 2025: both copies of LX8 but one, LX7, and its own rows under the same keys.
  add("2025", 3, "LX7", 4);
  add("2025", 4, "LX8", 1);
  add("2025", 4, "LX8", 1);
  add("2025", 4, "LX8", 1);
  add("2025", 3, "N1", 1);
  add("2025", 3, "LX7", 1);  // other units: not a copy
  const auto years = [this](const std::string& year) {
    std::vector<std::string> out;
    plant::TCODE t(Folder(year), true, true);
    t.SetOrder(0);
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back(rt::RTrim(t.Code()) + ":" + rt::AllTrim(t.ANNO()));
    return out;
  };
  const std::vector<std::string> given{"LX7:2024", "LX8:2024", "LX8:2024", "LX8:2025", "N1:2025", "LX7:2025"};
  for (int run = 0; run < 2; ++run) {
    plant::GiveLotRowsTheirYears();
    EXPECT_EQ(years("2025"), given);
  }
  EXPECT_EQ(years("2024"), (std::vector<std::string>{"LX7:", "LX8:", "LX8:"}));  // another year's table stays
  Ddt("2025", 3, "BAD", "C3", 5, "77", "VERDI FORNITURE");
  EXPECT_EQ(Open("2025", 3).logic->Caption(), "Q.tà 5 : 2 Codici");
  Ddt("2024", 3, "BVD", "A1", 4, "3", "ROSSI SPA");
  EXPECT_EQ(Search("LX7"), (std::vector<std::string>{"C3 ACQUISTO DDT n° 77 del 10/01/25 VERDI FORNITURE",
                                                     "A1 VENDITA DDT n° 3 del 10/12/24 ROSSI SPA"}));
}

}  // namespace
}  // namespace production
