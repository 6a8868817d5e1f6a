// Work done in the old year after the new year was made: a purchase deleted
// there tells the clerk that the new year's opening stock needs the
// maintenance, and a work-sheet row booked there reaches the new year's copy
// of its job order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "documents/lines/elimov.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/stdett.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/core/charges.h"
#include "production/core/worksheet.h"
#include "production/test_years.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

constexpr const char* kOldYearJob = "26         1";

// The year 2026 with every table: screws bought by two December invoices,
// and job order 1/26 with 5 hours of its step already booked.
class OldYearWorkTest : public testsupport::YearsTest {
 protected:
  void SetUp() override {
    shell::Glob().settings.giacenzaMeno = false;
    MakeWorkingYear("2026");
    ForgetOvertimePercent();
    Item("VITI", "I", 34, 1.5);
    Purchase(1, 20);
    Purchase(2, 14);
    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.Append() && jobs.NPROT(kOldYearJob) && jobs.STATO("G") && jobs.Commit());
    jobs.Unlock();
    ASSERT_EQ(BookHours("5"), RowSave::kSaved);
    ASSERT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  }
  void TearDown() override {
    ForgetOvertimePercent();
    YearsTest::TearDown();
  }

  static std::string Protocol(int n) { return rt::PadL(std::to_string(n), 12); }

  // A purchase invoice of `qty` screws at 1,50, dated in December.
  static void Purchase(int protocol, double qty) {
    const rt::Date day = rt::Date::FromYmd(2026, 12, 10 + protocol);
    documents::MOVIDOC h;
    ASSERT_TRUE(h.Append());
    ASSERT_TRUE(h.NUMPROT(Protocol(protocol)) && h.CAUSALE("BAF") && h.NOME("FERRAMENTA SPA") &&
                h.NUMDOC(rt::PadL(std::to_string(protocol), 15)) && h.DATAPROT(day) && h.DATADOC(day) &&
                h.STATO("R") && h.Commit());
    h.Unlock();
    documents::GIORMAG g;
    ASSERT_TRUE(g.Append());
    ASSERT_TRUE(g.FPROT(Protocol(protocol)) && g.CODICE("VITI") && g.DESCRIZ("VITI") && g.QTA(qty) &&
                g.LISTUFF(1.5) && g.COSTO_C(1.5) && g.M("X") && g.NEXTRIG(Protocol(protocol) + "    1") &&
                g.Commit());
    g.Unlock();
  }

  // A row of `hours` hours of the job order's step on a work sheet of the
  // working year, at 30,00 an hour.
  static RowSave BookHours(const std::string& hours, const std::string& minutes = "00") {
    RowEntry e;
    e.comprot = kOldYearJob;
    e.numdoc = rt::PadL("1", 12);
    e.date = rt::Date::FromYmd(2026, 12, 14);
    e.object = "OGGETTO";
    e.stepText = "TORNITURA";
    e.hoursText = hours;
    e.minutesText = minutes;
    e.ccosto = 30;
    e.h = true;
    e.oper = kNoChoice;
    e.macch = kNoChoice;
    e.uten = kNoChoice;
    e.charge = kNoChoice;
    plant::STDETT rows;
    return SaveRow(rows, e, 30, OvertimePercent(), [](const rt::Date&, std::string_view, double) {
             return OvertimeChoice{};
           }).result;
  }

  // The job order's step as `year`'s copy holds it on disk: hours, cost.
  std::pair<double, double> Step(const std::string& year) const {
    plant::COMMPA parts(Year(year), true, true);
    for (parts.GoTop(); !parts.Eof(); parts.Skip()) {
      if (rt::AllTrim(parts.CODICE()) == rt::AllTrim(kOldYearJob) && rt::RTrim(parts.DESCRIZ()) == "TORNITURA") {
        return {rt::Round(parts.QTAE(), 3), rt::Round(parts.COSTOE(), 2)};
      }
    }
    return {-1, -1};
  }

  // The screws of 2027's opening stock on disk.
  double OpeningScrews() const {
    documents::GIORMAG lines(Year("2027"), true, true);
    double qty = 0;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (rt::AllTrim(lines.CODICE()) == "VITI") qty += lines.QTA();
    }
    return rt::Round(qty, 3);
  }

  // 2027 made by the year choice, as the bookkeeper makes it in January;
  // the work goes on in 2026.
  void MakeTheNewYear() {
    MakeNextYearByTheYearChoice(2027);
    sink_.Clear();
    In("2026");
    shell::RefreshYearList();
  }

  // Deletes the purchase of `protocol` in the working year, answering Yes.
  void DeletePurchase(int protocol) {
    documents::MOVIDOC docs;
    for (docs.GoTop(); !docs.Eof() && docs.NUMPROT() != Protocol(protocol); docs.Skip()) {
    }
    ASSERT_FALSE(docs.Eof()) << protocol;
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(docs, "B", "A", "F"));
  }
};

TEST_F(OldYearWorkTest, APurchaseDeletedInTheOldYearTellsTheNewYearsOpeningStockNeedsTheMaintenance) {
  MakeTheNewYear();
  ASSERT_EQ(OpeningScrews(), 34);
  DeletePurchase(1);
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u) << ::testing::PrintToString(warned);
  EXPECT_EQ(warned[0],
            "L'anno 2027 è già stato creato: la sua giacenza iniziale non tiene conto\r"
            "dei movimenti di magazzino registrati ora nell'anno 2026.\r"
            "Per aggiornarla, lavorando nell'anno 2027 eseguire Servizi > Manutenzione\r"
            "con \"Verifica giacenza iniziale e totali Clienti/Fornitori anno precedente\".");
  // Told once in the run: the next deletion says nothing more.
  sink_.Clear();
  DeletePurchase(2);
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  // The opening stock is the creation's until the maintenance rebuilds it.
  EXPECT_EQ(OpeningScrews(), 34);
}

TEST_F(OldYearWorkTest, AWorkSheetRowBookedInTheOldYearReachesTheNewYearsCopyOfTheJobOrder) {
  MakeTheNewYear();
  ASSERT_EQ(Step("2027"), std::make_pair(5.0, 150.0));
  ASSERT_EQ(BookHours("0", "30"), RowSave::kSaved);
  EXPECT_EQ(Step("2026"), std::make_pair(5.5, 165.0));
  EXPECT_EQ(Step("2027"), std::make_pair(5.5, 165.0));
  // A row booked in the new year stays there.
  In("2027");
  ASSERT_EQ(BookHours("1"), RowSave::kSaved);
  EXPECT_EQ(Step("2027"), std::make_pair(6.5, 195.0));
  EXPECT_EQ(Step("2026"), std::make_pair(5.5, 165.0));
}

}  // namespace
}  // namespace production
