#include "production/core/job_figures.h"

#include <gtest/gtest.h>

#include <optional>

#include "items/core/items.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "platform/rt/number.h"
#include "production/core/node_id.h"
#include "production/core/prdistc.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

constexpr const char* kStepsJob = "24         3";

class JobFiguresTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"COMMPA", "COMMPA_V", "LOCK"}); }
  static void Step(const char* job, const char* ordl, bool h, const char* durata, double qta, double orest,
                   double qtal) {
    plant::COMMPA_V t;
    ASSERT_TRUE(t.Append());
    t.CODICE(job);
    t.TIPO("P");
    t.ORDL(ordl);
    t.H(h);
    t.DURATA(durata);
    t.QTA(qta);
    t.OREST(orest);
    t.QTAL(qtal);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  static void Part(const char* job, const char* compon, double qta, double costoUlt, double qtae, double costoe) {
    plant::COMMPA t;
    ASSERT_TRUE(t.Append());
    t.CODICE(job);
    t.COMPON(compon);
    t.QTA(qta);
    t.COSTO_ULT(costoUlt);
    t.QTAE(qtae);
    t.COSTOE(costoe);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
};

// Each step's hours and time, and totals that agree with the columns: a
// step that is not time-based counts its quantity in the time total too.
TEST_F(JobFiguresTest, StepsShowAndSumWhatEachRowShows) {
  const struct {
    bool h;
    const char* durata;
    double qta, orest, qtal;
    double hours, time;
    const char* timeText;
  } cases[] = {
      {true, "        1:30", 0, 1.5, 2, 4.5, 3.0, "3:00"},
      {false, "        0:15", 4, 1, 2, 8.0, 2.0, "2:00"},
      {false, "", 3, 0.5, 1, 1.5, 0.0, "0:00"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Step(kStepsJob, rt::PadL(std::to_string(++n), 12).c_str(), c.h, c.durata, c.qta, c.orest, c.qtal);
    plant::COMMPA_V t({}, true, true);
    ASSERT_TRUE(t.GoTo(t.LastRec()));
    EXPECT_DOUBLE_EQ(rt::Round(StepHours(t).value_or(-1), 3), c.hours) << n;
    EXPECT_DOUBLE_EQ(rt::Round(StepTime(t), 3), c.time) << n;
    EXPECT_EQ(TimeText(StepTime(t)), c.timeText) << n;
  }
  Step("24         4", rt::PadL("1", 12).c_str(), true, "        9:00", 0, 1, 1);  // another job order
  const JobStepTotals t = StepTotalsOf(kStepsJob);
  EXPECT_EQ(HoursText(t.hours, 2), "14,00");
  EXPECT_EQ(TimeText(t.time), "5:00");
  EXPECT_EQ(TimeText(StepTotalsOf("************").time), "0:00");
}

// A step added without its detail (no hours of its own) shows the hours its
// item card gives, by the same rule; a card without hours shows none, and
// the estimated hours then sum what is known, blank when nothing is.
TEST_F(JobFiguresTest, AStepWithoutDetailHasItsCardsHoursOrNone) {
  MakeYear({"ITEMS"});
  const auto card = [](const char* code, bool h, const char* durata, double orest) {
    items::ITEMS it;
    ASSERT_TRUE(it.Append());
    it.CODICE(rt::PadR(code, kCodeWidth));
    it.H(h);
    it.DURATA(durata);
    it.OREST(orest);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  };
  card("TORNIO", false, "", 0.5);
  card("FORNO", true, "        2:00", 1.5);
  card("VERNICE", false, "", 0);
  const auto step = [](const char* job, const char* ordl, const char* compon, double qta, double qtal) {
    plant::COMMPA_V t;
    ASSERT_TRUE(t.Append());
    t.CODICE(job);
    t.TIPO("P");
    t.ORDL(ordl);
    t.COMPON(compon);
    t.QTA(qta);
    t.QTAL(qtal);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  };
  const struct {
    const char* compon;
    double qta, qtal;
    std::optional<double> hours;
  } cases[] = {{"TORNIO", 4, 2, 4.0}, {"FORNO", 1, 2, 6.0}, {"VERNICE", 3, 1, std::nullopt}, {"IGNOTO", 1, 1, std::nullopt}};
  int n = 0;
  for (const auto& c : cases) {
    step(kStepsJob, rt::PadL(std::to_string(++n), 12).c_str(), c.compon, c.qta, c.qtal);
    plant::COMMPA_V t({}, true, true);
    ASSERT_TRUE(t.GoTo(t.LastRec()));
    EXPECT_EQ(StepHours(t), c.hours) << c.compon;
  }
  const JobStepTotals t = StepTotalsOf(kStepsJob);
  EXPECT_TRUE(t.hoursKnown);
  EXPECT_DOUBLE_EQ(t.hours, 10.0);
  step("24         5", rt::PadL("1", 12).c_str(), "VERNICE", 3, 1);
  EXPECT_FALSE(StepTotalsOf("24         5").hoursKnown);
  EXPECT_TRUE(StepTotalsOf("24         6").hoursKnown) << "no step: nothing unknown";
}

// Standard total from the unrounded products, effective total from COSTOE;
// a part used but not foreseen adds only to the effective side.
TEST_F(JobFiguresTest, SummaryTotals) {
  Part(kStepsJob, "M", 2.5, 10, 0, 0);
  Part(kStepsJob, "X", 0, 0, 3, 12.5);
  Part(kStepsJob, "Y", 0.333, 1.5, 0, 0);
  Part("24         4", "M", 7, 10, 0, 0);
  const SummaryTotals t = SummaryTotalsOf(kStepsJob);
  EXPECT_DOUBLE_EQ(rt::Round(t.standard, 4), 25.4995);
  EXPECT_DOUBLE_EQ(t.effective, 12.5);
}


// The summary's print: every part with both sides, the totals as the tab
// shows them and their difference.
TEST_F(JobFiguresTest, TheSummaryPrintsBothSidesAndItsTotals) {
  Part(kStepsJob, "M", 6, 2, 6, 15);
  Part(kStepsJob, "T", 4, 30, 3, 90);
  Part("24         4", "Z", 1, 1, 0, 0);
  ReportEnv env;
  env.fontFolder = pdf_test::InstallFolder();
  env.today = rt::Date::FromYmd(2024, 3, 20);
  ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
  env.logo = root_.file("prog/kvx.jdz");
  plant::COMMPA flat({}, true, true);
  flat.SetOrder("CODICE");
  ScopeTo(flat, RootCode(kStepsJob));
  flat.GoTop();
  const std::string file = root_.file("prog/PrDistC.pdf");
  PRDISTC report(env, true);
  ASSERT_TRUE(report.STPDF(file, flat, "[ 3/24 ]  BANCHI", SummaryTotalsOf(kStepsJob).standard,
                           SummaryTotalsOf(kStepsJob).effective))
      << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  ASSERT_TRUE(pdf_test::QpdfChecks(file));
  const std::string text = pdf_test::PdfText(file);
  for (const char* expected : {"3/24 ]", "BANCHI", "Riepilogo", "COSTI EFFETTIVI", "12,00000", "15", "120,00000",
                               "90", "Minor costo commessa", "27,00000", "132,00", "105,00"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("Z "), std::string::npos) << text;
}

}  // namespace
}  // namespace production
