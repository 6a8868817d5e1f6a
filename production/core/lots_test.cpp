// Lot codes of document lines: the entry of one line's codes and the search
// of a code across the year folders, on tables on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/lockr.h"
#include "data/table_folders.h"
#include "documents/lines/giormag.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/core/trackfind.h"
#include "production/core/trackin.h"
#include "platform/testing/tempdir.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

class TrackinTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"GIORMAG", "TCODE", "LOCK"});
    shell::Glob().operatorName = "IO";
  }
  // A line of document `protocol` with quantity `qta`; its NEXTRIG is
  // protocol + row number.
  uint32_t Line(const std::string& protocol, int row, double qta, const std::string& code = "A1") {
    documents::GIORMAG g;
    EXPECT_TRUE(g.Append());
    g.NPROT(protocol);
    g.CODICE(code);
    g.DESCRIZ("ARTICOLO " + code);
    g.QTA(qta);
    g.NEXTRIG(protocol + rt::PadL(std::to_string(row), 5));
    EXPECT_TRUE(g.Commit());
    g.Unlock();
    return g.RecNo();
  }
  // The lines of `protocol`, standing on `recno`.
  static std::unique_ptr<documents::GIORMAG> Lines(const std::string& protocol, uint32_t recno) {
    auto g = std::make_unique<documents::GIORMAG>();
    g->SetOrder("NRIGA");
    g->OrderScope(db::DbServer::kTop, db::Value(protocol));
    g->OrderScope(db::DbServer::kBottom, db::Value(protocol));
    g->GoTo(recno);
    return g;
  }
  // code x QCODE of every row of `nextrig`, and the number of records on disk.
  static std::vector<std::string> Rows(const std::string& nextrig) {
    plant::TCODE t({}, true, true);
    std::vector<std::string> out;
    t.ScopeLine(nextrig);
    for (; !t.Eof(); t.Skip()) out.push_back(rt::RTrim(t.Code()) + " x" + std::to_string(WholeUnits(t.QCODE())));
    return out;
  }
  static uint32_t Records() {
    plant::TCODE t({}, true, true);
    return static_cast<uint32_t>(t.CountLive());
  }
  static constexpr const char* kDoc = "        0101";
};

TEST_F(TrackinTest, TypedCodesNeverCoverMoreThanTheLineAndTheAddComesBackAfterARemoval) {
  const uint32_t recno = Line(kDoc, 1, 3);
  auto lines = Lines(kDoc, recno);
  TrackinLogic in(*lines, "202401050000101", true);
  ASSERT_TRUE(in.IsOpen());
  EXPECT_EQ(in.Caption(), "Q.tà 3 : 0 Codici");
  for (const char* code : {"  L-1 ", "L-2", "L-3"}) {
    EXPECT_TRUE(in.AddEnabled());
    EXPECT_TRUE(in.NUOVO(code));
  }
  EXPECT_EQ(in.Caption(), "Q.tà 3 : 3 Codici");
  EXPECT_FALSE(in.AddEnabled());
  EXPECT_FALSE(in.NUOVO("L-4"));
  EXPECT_FALSE(in.NUOVO(""));  // the automatic code finds nothing left to cover
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 2u);
  EXPECT_EQ(Rows(lines->NEXTRIG()), (std::vector<std::string>{"L-1 x1", "L-2 x1", "L-3 x1"}));
  in.Table().GoTop();
  EXPECT_TRUE(in.ELIMINA());
  EXPECT_EQ(in.Caption(), "Q.tà 3 : 2 Codici");
  EXPECT_TRUE(in.AddEnabled());
  // The cursor moved by the form afterwards changes nothing: the dialog codes its own line.
  const uint32_t other = Line(kDoc, 2, 5);
  lines->GoTo(other);
  EXPECT_TRUE(in.NUOVO("L-9"));
  EXPECT_EQ(Rows(in.LineKey()).size(), 3u);
  EXPECT_TRUE(Rows(lines->NEXTRIG()).empty());
}

// Two dialogs open on one line: each store counts the units left again, so
// together they never code more than the line holds.
TEST_F(TrackinTest, TwoDialogsOnOneLineNeverCodeMoreThanTheLine) {
  const uint32_t recno = Line(kDoc, 1, 3);
  auto firstLines = Lines(kDoc, recno);
  auto secondLines = Lines(kDoc, recno);
  TrackinLogic first(*firstLines, "AUTO", true);
  TrackinLogic second(*secondLines, "AUTO", true);
  EXPECT_TRUE(first.NUOVO("L-1"));
  EXPECT_TRUE(second.NUOVO("L-2"));
  EXPECT_TRUE(first.NUOVO("L-3"));
  EXPECT_FALSE(second.NUOVO("L-4"));
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"I codici assegnati coprono già tutta la quantità della riga (3)."});
  EXPECT_EQ(Rows(std::string(kDoc) + "    1"), (std::vector<std::string>{"L-1 x1", "L-2 x1", "L-3 x1"}));
  EXPECT_EQ(second.Caption(), "Q.tà 3 : 3 Codici");
  EXPECT_FALSE(second.AddEnabled());
}

TEST_F(TrackinTest, TheAutomaticCodeCoversTheUncodedWholeUnitsAfterAsking) {
  struct Case {
    double qta;
    const char* typedFirst;  // a code typed before the automatic one
    const char* question;
    int64_t units;
  };
  const Case cases[] = {
      {1, "", "Il codice verrà assegnato automaticamente all'articolo selezionato.\rConfermi ?", 1},
      {2.5, "", "Il codice verrà assegnato automaticamente a tutti i 2 articoli selezionati.\rConfermi ?", 2},
      {4, "X", "Il codice verrà assegnato automaticamente a tutti i 3 articoli selezionati.\rConfermi ?", 3},
      {70000, "", "Il codice verrà assegnato automaticamente a tutti i 70000 articoli selezionati.\rConfermi ?",
       70000},
  };
  int row = 0;
  for (const Case& c : cases) {
    sink_.Clear();
    const uint32_t recno = Line(kDoc, ++row, c.qta);
    auto lines = Lines(kDoc, recno);
    TrackinLogic in(*lines, "AUTO", true);
    if (*c.typedFirst != 0) {
      ASSERT_TRUE(in.NUOVO(c.typedFirst));
    }
    sink_.AnswerNext(false);
    EXPECT_FALSE(in.NUOVO(""));
    sink_.AnswerNext(true);
    EXPECT_TRUE(in.NUOVO(""));
    EXPECT_EQ(sink_.Texts(Event::Question), (std::vector<std::string>{c.question, c.question})) << c.qta;
    EXPECT_EQ(Rows(in.LineKey()).back(), "AUTO x" + std::to_string(c.units)) << c.qta;
    EXPECT_EQ(in.CodedUnits(), WholeUnits(c.qta));
    EXPECT_FALSE(in.AddEnabled());
  }
}

TEST_F(TrackinTest, QuantitiesThatTakeNoCodeAreRefusedAndNothingIsWritten) {
  // Negative, and beyond the five digits of QCODE (an unsigned 16-bit count would wrap both).
  const uint32_t negative = Line(kDoc, 1, -3);
  const uint32_t huge = Line(kDoc, 2, 123456);
  {
    auto lines = Lines(kDoc, negative);
    TrackinLogic in(*lines, "AUTO", true);
    EXPECT_EQ(in.Caption(), "Q.tà -3 : 0 Codici");
    EXPECT_FALSE(in.AddEnabled());
    EXPECT_FALSE(in.NUOVO("L1"));
  }
  {
    auto lines = Lines(kDoc, huge);
    TrackinLogic in(*lines, "AUTO", true);
    EXPECT_TRUE(in.AddEnabled());
    sink_.AnswerNext(true);
    EXPECT_FALSE(in.NUOVO(""));
    EXPECT_EQ(in.CodedUnits(), 0);
  }
  const auto errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("negativa"), std::string::npos);
  EXPECT_NE(errors[1].find("\"Qcode\""), std::string::npos);
  EXPECT_EQ(Records(), 0u);  // no blank or half-written row left behind
}

TEST_F(TrackinTest, ADocumentThatMayNotBeEditedTakesNoCodeAtAll) {
  const uint32_t recno = Line(kDoc, 1, 2);
  auto lines = Lines(kDoc, recno);
  TrackinLogic in(*lines, "AUTO", false);
  EXPECT_FALSE(in.AddEnabled() || in.DeleteEnabled() || in.CodeEditable() || in.NewAllEnabled());
  EXPECT_FALSE(in.NUOVO("L1"));
  EXPECT_EQ(in.NEWALL("L1"), 0);
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(Records(), 0u);
}

TEST_F(TrackinTest, OneCodeForAllLinesSkipsTheCodedOnesAndComesBackToTheLine) {
  std::vector<uint32_t> recnos;
  for (int i = 1; i <= 5; ++i) recnos.push_back(Line(kDoc, i, i + 0.5, "A" + std::to_string(i)));
  Line("        0102", 1, 7);  // another document's line is not touched
  {
    auto lines = Lines(kDoc, recnos[1]);
    TrackinLogic first(*lines, "AUTO", true);
    ASSERT_TRUE(first.NUOVO("OLD"));
    lines->GoTo(recnos[3]);
    TrackinLogic fourth(*lines, "AUTO", true);
    ASSERT_TRUE(fourth.NUOVO("OLD"));
  }
  auto lines = Lines(kDoc, recnos[0]);
  TrackinLogic in(*lines, "AUTO", true);
  sink_.AnswerNext(true);
  EXPECT_EQ(in.NEWALL(" LOTTO9 "), 3);
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Il codice 'LOTTO9' verrà assegnato a tutti gli articoli del documento.\rConfermi ?"});
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{
                "All'articolo [A2] ARTICOLO A2 sono già stati assegnati codici.\rNon è possibile assegnare nuovi "
                "codici prima di aver eliminato i precedenti.",
                "All'articolo [A4] ARTICOLO A4 sono già stati assegnati codici.\rNon è possibile assegnare nuovi "
                "codici prima di aver eliminato i precedenti."}));
  EXPECT_EQ(lines->RecNo(), recnos[0]);
  EXPECT_EQ(in.Caption(), "Q.tà 1 : 1 Codici");
  EXPECT_FALSE(in.AddEnabled());
  lines->GoTo(recnos[4]);
  EXPECT_EQ(Rows(lines->NEXTRIG()), std::vector<std::string>{"LOTTO9 x5"});
  EXPECT_EQ(Records(), 5u);
}

TEST_F(TrackinTest, ARemovalRefusedByAnotherWorkstationSaysWhoHoldsTheCode) {
  const uint32_t recno = Line(kDoc, 1, 2);
  auto lines = Lines(kDoc, recno);
  TrackinLogic in(*lines, "AUTO", true);
  ASSERT_TRUE(in.NUOVO("L1"));
  plant::TCODE other;
  other.GoTo(in.Table().RecNo());
  shell::Glob().operatorName = "MARIO";
  ASSERT_TRUE(data::LOCKR(other, 1));
  shell::Glob().operatorName = "IO";
  EXPECT_FALSE(in.ELIMINA());
  const auto warnings = sink_.Texts(Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("MARIO"), std::string::npos) << warnings[0];
  EXPECT_EQ(in.CodedUnits(), 1);
  data::UNLOCKR(other);
  EXPECT_EQ(Rows(in.LineKey()).size(), 1u);
  // Removing with no code row changes nothing.
  ASSERT_TRUE(in.ELIMINA());
  EXPECT_FALSE(in.ELIMINA());
}

// Records every box, and at every box the year folder the program as a
// whole points at.
class FolderSink final : public rt::MessageSink {
 public:
  void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
    folders.push_back(shell::Glob().yearFolder + "|" + data::CurrentTableFolders().year);
    inner.Show(kind, title, text);
  }
  bool Ask(std::string_view title, std::string_view text, bool d) override { return inner.Ask(title, text, d); }
  rt::Answer AskYesNoCancel(std::string_view title, std::string_view text) override {
    return inner.AskYesNoCancel(title, text);
  }
  std::optional<std::string> ChooseOpenFile(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view,
                                            std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChoosePrinter(std::string_view, const std::vector<std::string>&,
                                           std::string_view) override {
    return std::nullopt;
  }
  bool OpenInViewer(std::string_view) override { return false; }
  std::vector<std::string> Texts(Event e) const { return inner.Texts(e); }
  rt::RecordingSink inner;
  std::vector<std::string> folders;
};

// Three year folders under one data folder; the working year is 2026.
class TrackfindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = root_.file("data/");
    for (const char* year : {"2024", "2025", "2026"}) {
      std::filesystem::create_directories(data_ + year);
      const data::TableFolders f{data_, root_.file("prog/"), data_ + year + "/"};
      data::testsupport::MakeTables(f, {"GIORMAG", "MOVIDOC", "TCODE", "LOCK"});
    }
    shell::Glob().dataFolder = data_;
    shell::Glob().workingYear = "2026";
    shell::Glob().yearFolder = data_ + "2026/";
    data::SetTableFolders({data_, root_.file("prog/"), data_ + "2026/"});
  }
  void TearDown() override { data::SetTableFolders({}); }

  std::string Working() const { return data_ + "2026/|" + data_ + "2026/"; }

  // A document of `year` with one line of `item` carrying `code` (none when
  // empty); `fprot`: an invoice that took the line over. Its line key is the
  // protocol and the row number, as real keys are: protocols start again
  // every year.
  void Movement(int year, const std::string& protocol, const std::string& causale, const std::string& item,
                const std::string& code, const std::string& fprot = "", const std::string& name = "ROSSI SPA") {
    const std::string folder = data_ + std::to_string(year) + "/";
    {
      auto h = data::OpenTable("MOVIDOC", folder);
      for (const auto& [p, c] : {std::pair{protocol, causale}, std::pair{fprot, std::string("BVF")}}) {
        if (p.empty()) continue;
        ASSERT_TRUE(h->Append());
        h->PutText("NUMPROT", p);
        h->PutText("CAUSALE", c);
        h->PutText("DCAUSAL", "CARICO");
        h->PutText("NUMDOC", rt::AllTrim(p));
        h->PutText("NOME", name);
        h->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(year, 5, 3)));
        h->FieldPut("DATADOC", db::Value(rt::Date::FromYmd(year, 5, 3)));
        ASSERT_TRUE(h->Commit());
        h->Unlock();
      }
    }
    const std::string nextrig = protocol + "    1";
    {
      auto g = data::OpenTable("GIORMAG", folder);
      ASSERT_TRUE(g->Append());
      g->PutText(causale[2] == 'D' ? "DPROT" : "NPROT", protocol);
      if (!fprot.empty()) g->PutText("FPROT", fprot);
      g->PutText("CODICE", item);
      g->PutText("DESCRIZ", "DESCR " + item);
      g->PutNum("QTA", year - 2020);
      g->PutText("NEXTRIG", nextrig);
      ASSERT_TRUE(g->Commit());
      g->Unlock();
    }
    if (!code.empty()) Coded(year, nextrig, code);
  }
  // Two units of the line `nextrig` coded alike (one line listed once), in
  // the table of `year` and, as each new year copies it, of the later years.
  void Coded(int year, const std::string& nextrig, const std::string& code) {
    for (int y = year; y <= 2026; ++y) {
      plant::TCODE t(data_ + std::to_string(y) + "/");
      for (int unit = 0; unit < 2; ++unit) {
        ASSERT_TRUE(t.Append());
        t.NRIGA(nextrig);
        t.ANNO(std::to_string(year));
        t.Code(code);
        t.QCODE(1);
        ASSERT_TRUE(t.Commit());
        t.Unlock();
      }
    }
  }

  static std::vector<std::string> Listed(const TrackfindLogic& f) {
    std::vector<std::string> out;
    for (const FoundLot& r : f.Found())
      out.push_back(rt::AllTrim(r.code) + " " + r.movement + " " + rt::AllTrim(rt::Str(r.quantity, 5, 0)));
    return out;
  }

  testing_support::TempDir root_;
  std::string data_;
  shell::GlobalsGuard globals_;
  FolderSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(TrackfindTest, ACodeIsTracedYearByYearWithoutMovingTheProgramsYearFolder) {
  Movement(2026, "        0001", "BVD", "A1", "L1");
  Movement(2026, "        0002", "BVF", "B2", "L1-B");  // before L1 on the descending tag
  Movement(2025, "        0003", "BAD", "A1", "L1");
  Movement(2024, "        0004", "MCS", "A1", "L1");
  Movement(2026, "        0005", "BVD", "A1", "XL1");  // a code that only ends in L1
  TrackfindLogic find(data_, "2026", {"2024", "2025", "2026"});
  ASSERT_TRUE(find.IsOpen());
  EXPECT_EQ(find.FIND("  "), TrackfindLogic::Step::kNothing);
  EXPECT_EQ(find.FIND(" L1 "), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(find.Caption(), "Movimenti rinvenuti fino all' anno 2026");
  EXPECT_EQ(Listed(find), (std::vector<std::string>{"B2 VENDITA Fattura n° 0002 del 03/05/26 6",
                                                    "A1 VENDITA DDT n° 0001 del 03/05/26 6"}));
  ASSERT_EQ(find.Items().size(), 2u);
  EXPECT_EQ(find.Items()[0].first, "[B2] DESCR B2" + std::string(60 - 8, ' '));
  EXPECT_EQ(rt::AllTrim(find.CurrentItem()), "B2");
  EXPECT_FALSE(find.ChooseItem(find.Items()[0].first));
  EXPECT_TRUE(find.ChooseItem(find.Items()[1].first));
  ASSERT_EQ(find.Shown().size(), 1u);
  EXPECT_EQ(rt::AllTrim(find.Shown()[0].code), "A1");
  EXPECT_EQ(find.FIND("L1"), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(find.FIND("L1"), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(Listed(find), (std::vector<std::string>{"B2 VENDITA Fattura n° 0002 del 03/05/26 6",
                                                    "A1 VENDITA DDT n° 0001 del 03/05/26 6",
                                                    "A1 ACQUISTO DDT n° 0003 del 03/05/25 5",
                                                    "A1 CARICO DDT n° 0004 del 03/05/24 4"}));
  EXPECT_EQ(rt::AllTrim(find.CurrentItem()), "B2");  // each step shows the first item again
  ASSERT_TRUE(find.ChooseItem(find.Items()[1].first));
  EXPECT_EQ(find.Shown().size(), 3u);
  EXPECT_EQ(find.FIND("L1"), TrackfindLogic::Step::kNoEarlierYear);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non esistono anni di esercizio antecedenti\ra quelli già esaminati !"});
  EXPECT_EQ(find.Found().size(), 4u);  // the rows stay while the warning shows
  // The walk starts again from the working year and lists each line once.
  EXPECT_EQ(find.FIND("L1"), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(find.Found().size(), 2u);
  for (int i = 0; i < 2; ++i) find.FIND("L1");
  EXPECT_EQ(find.Found().size(), 4u);
  EXPECT_EQ(sink_.folders, std::vector<std::string>{Working()});
  EXPECT_EQ(shell::Glob().yearFolder, data_ + "2026/");
  EXPECT_EQ(data::CurrentTableFolders().year, data_ + "2026/");
}

TEST_F(TrackfindTest, PrefixesInvoicesAndGapsInTheYears) {
  Movement(2026, "        0001", "BVD", "A1", "AB12", "        0009");  // a DDT later invoiced
  Movement(2026, "        0002", "BVD", "A2", "AB-7");
  Movement(2024, "        0003", "BVD", "A3", "AB99");
  TrackfindLogic find(data_, "2026", {"2024", "2026"});
  EXPECT_EQ(find.FIND("AB"), TrackfindLogic::Step::kSearched);
  // Descending tag: AB12 before AB-7; the invoice's text wins over the DDT's.
  EXPECT_EQ(Listed(find), (std::vector<std::string>{"A1 VENDITA Fattura n° 0009 del 03/05/26 6",
                                                    "A2 VENDITA DDT n° 0002 del 03/05/26 6"}));
  // 2025 is missing: the walk ends there, 2024 is never reached.
  EXPECT_EQ(find.FIND("AB"), TrackfindLogic::Step::kNoEarlierYear);
  // A new code starts again at the working year with empty lists.
  EXPECT_EQ(find.FIND("ZZ"), TrackfindLogic::Step::kSearched);
  EXPECT_TRUE(find.Found().empty() && find.Items().empty());
  EXPECT_EQ(find.Caption(), "Movimenti rinvenuti fino all' anno 2026");
}

// A lot of last year: the first press finds nothing in the working year and
// says that the next press looks in the year before, which finds it; a year
// with nothing and none before it says only that.
TEST_F(TrackfindTest, AYearWithNothingSaysTheNextPressSearchesTheYearBefore) {
  Movement(2025, "        0003", "BAD", "A1", "L5");
  TrackfindLogic find(data_, "2026", {"2025", "2026"});
  EXPECT_EQ(find.FIND("L5"), TrackfindLogic::Step::kSearched);
  EXPECT_TRUE(find.Found().empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Information),
            std::vector<std::string>{"Nessun movimento con il codice L5 nell'anno 2026.\rPremere di nuovo \"Ricerca "
                                     "codice\" (Invio) per cercare nell'anno 2025."});
  EXPECT_EQ(find.FIND("L5"), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(Listed(find), (std::vector<std::string>{"A1 ACQUISTO DDT n° 0003 del 03/05/25 5"}));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Information).size(), 1u) << "a year that finds says nothing";
  sink_.inner.Clear();
  EXPECT_EQ(find.FIND("ZZ"), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(find.FIND("ZZ"), TrackfindLogic::Step::kSearched);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Information),
            (std::vector<std::string>{"Nessun movimento con il codice ZZ nell'anno 2026.\rPremere di nuovo \"Ricerca "
                                      "codice\" (Invio) per cercare nell'anno 2025.",
                                      "Nessun movimento con il codice ZZ nell'anno 2025."}));
}

// Protocols start again every year: the code rows of 2024's line 0101/1,
// copied into the later years' tables, never name 2025's line 0101/1 (another
// customer, another item). An order carried into 2025 under a new number
// takes its codes along: it is listed in both years.
TEST_F(TrackfindTest, ACodeNamesOnlyTheLinesOfTheYearItWasEnteredIn) {
  Movement(2024, "        0101", "BVD", "A1", "L7");
  Movement(2025, "        0101", "BVD", "Z9", "", "", "ALTRO / CLIENTE 2025");
  Movement(2024, "        0102", "BAD", "A1", "L7");
  // 0102 carried into 2025 as 0007, its codes re-keyed in 2025's table.
  Movement(2025, "        0007", "BAD", "A1", "");
  for (const char* year : {"2025", "2026"}) {
    plant::TCODE t(data_ + year + "/");
    t.SetOrder(0);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.NRIGA() != "        0102    1") continue;
      ASSERT_TRUE(t.RLock() && t.NRIGA("        0007    1") && t.ANNO("2025") && t.Commit());
      t.Unlock();
    }
  }
  TrackfindLogic find(data_, "2026", {"2024", "2025", "2026"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(find.FIND("L7"), TrackfindLogic::Step::kSearched);
  std::vector<std::string> names;
  for (const FoundLot& r : find.Found()) names.push_back(rt::AllTrim(r.code) + " " + r.movement + " " + rt::RTrim(r.name));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A1 ACQUISTO DDT n° 0007 del 03/05/25 ROSSI SPA",
                                             "A1 ACQUISTO DDT n° 0102 del 03/05/24 ROSSI SPA",
                                             "A1 VENDITA DDT n° 0101 del 03/05/24 ROSSI SPA"}));
}

TEST(MovementText, KindNumberAndDate) {
  const rt::Date d = rt::Date::FromYmd(2022, 5, 3);
  struct Case {
    const char* causale;
    const char* dcausal;
    const char* text;
  };
  const Case cases[] = {
      {"BVF", "", "VENDITA Fattura n° 15 del 03/05/22"},
      {"BAN", "", "ACQUISTO Nota di Credito n° 15 del 03/05/22"},
      {"BVO", "", "VENDITA n° 15 del 03/05/22"},
      {"MCS", "CARICO  ", "CARICO DDT n° 15 del 03/05/22"},
      {"_AS", "RESO  ", "RESO n° 15 del 03/05/22"},
      {"PIC", "PRODUZIONE", "PRODUZIONE n° 15 del 03/05/22"},
  };
  for (const Case& c : cases) EXPECT_EQ(MovementText(c.causale, c.dcausal, "   15", d), c.text) << c.causale;
}

}  // namespace
}  // namespace production
