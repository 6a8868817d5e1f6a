#include "production/core/worksheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "data/data_test_support.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "plant/commpa.h"
#include "plant/job_test_support.h"
#include "plant/statin.h"
#include "plant/stdett.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "plant/commpa_v.h"
#include "production/core/charges.h"
#include "production/core/node_id.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

const rt::Date kDay = rt::Date::FromYmd(2024, 3, 4);

class WorkSheetTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"STATIN", "STDETT", "ADDLAV", "COMMPA", "COMMVO", "NPRO", "LOCK"});
    plant::testsupport::MakeJobOrders(folders_, {"24         1", "24         2", "24         9", "25        13"});
    ForgetOvertimePercent();
  }
  void TearDown() override {
    ForgetOvertimePercent();
    documents::testsupport::YearTest::TearDown();
  }

  static RowEntry Step(const std::string& job, const std::string& sheet, const std::string& text, int hours,
                       int minutes, double orest = 1) {
    RowEntry e;
    e.comprot = job;
    e.numdoc = rt::PadL(sheet, 12);
    e.date = kDay;
    e.object = "OGGETTO";
    e.stepText = text;
    e.hoursText = std::to_string(hours);
    e.minutesText = std::to_string(minutes);
    e.corest = orest;
    e.h = true;
    e.oper = kNoChoice;
    e.macch = kNoChoice;
    e.uten = kNoChoice;
    e.charge = kNoChoice;
    return e;
  }
  static RowEntry Expense(const std::string& job, const std::string& sheet, const std::string& text, double qta,
                          double unitCost, double s) {
    RowEntry e = Step(job, sheet, "", 0, 0);
    e.step = false;
    e.h = false;
    e.expense = text;
    e.qta = qta;
    e.ccosto = unitCost;
    e.corest = rt::Round(unitCost / s, 3);
    return e;
  }

  // QTAE and COSTOE of every COMMPA entry, by job order and component code
  // (or description when there is none).
  static std::map<std::string, std::pair<double, double>> Parts() {
    std::map<std::string, std::pair<double, double>> out;
    plant::COMMPA p({}, true, true);
    for (p.GoTop(); !p.Eof(); p.Skip()) {
      const std::string part = rt::AllTrim(p.COMPON()).empty() ? rt::RTrim(p.DESCRIZ()) : "#" + rt::AllTrim(p.COMPON());
      out[rt::AllTrim(p.CODICE()) + "|" + part] = {rt::Round(p.QTAE(), 3), rt::Round(p.COSTOE(), 2)};
    }
    return out;
  }
  // The same, summed from the rows' own figures.
  static std::map<std::string, std::pair<double, double>> RowSums() {
    std::map<std::string, std::pair<double, double>> out;
    plant::STDETT r({}, true, true);
    for (r.GoTop(); !r.Eof(); r.Skip()) {
      const RowFigures f = RowFiguresOf(r);
      const std::string part = rt::AllTrim(r.COMPON()).empty() ? RowDescription(r) : "#" + rt::AllTrim(r.COMPON());
      auto& [q, c] = out[rt::AllTrim(r.COMPROT()) + "|" + part];
      q = rt::Round(q + f.qty, 3);
      c = rt::Round(c + f.cost, 2);
    }
    return out;
  }
  static uint32_t LiveRows() {
    plant::STDETT r({}, true, true);
    return r.CountLive();
  }

  RowSaveResult Save(const RowEntry& e, double s = 20, OvertimeChoice choice = {}) {
    plant::STDETT rows;
    return SaveRow(rows, e, s, OvertimePercent(), [&](const rt::Date&, std::string_view, double) {
      asked_++;
      return choice;
    });
  }
  int asked_ = 0;
};

// Removing a row takes back exactly what its save booked, whatever its kind.
TEST_F(WorkSheetTest, ARemovedRowTakesBackWhatItsSaveBooked) {
  RowEntry time = Step("24         1", "1", "TORNITURA", 2, 0, 1.5);
  time.ccosto = 30;
  time.charge = "FISSO";
  time.chargeValue = 5;
  RowEntry quantity = Step("24         1", "1", "SALDATURA", 0, 0, 0.5);
  quantity.h = false;
  quantity.qta = 4;
  quantity.ccosto = 10;
  const RowEntry expense = Expense("24         1", "1", "TRASFERTA", 2, 15, 20);
  for (const RowEntry& e : {time, quantity, expense}) {
    SCOPED_TRACE(e.stepText + e.expense);
    const auto before = Parts();
    const RowSaveResult r = Save(e);
    ASSERT_EQ(r.result, RowSave::kSaved);
    EXPECT_EQ(Parts(), RowSums());
    plant::STDETT rows;
    ASSERT_EQ(RemoveRow(rows, r.recno), RowRemove::kRemoved);
    for (const auto& [key, figures] : Parts()) {
      const auto was = before.count(key) ? before.at(key) : std::make_pair(0.0, 0.0);
      EXPECT_EQ(figures, was) << key;
    }
  }
  // 2:00 at 1.5 standard hours and 20 an hour, plus a fixed charge of 5.
  EXPECT_TRUE(sink_.Entries().empty());
}

// A step whose item code is a right-aligned number, or wider than 12, books
// its hours to the part a document line of the same item charged: one part.
TEST_F(WorkSheetTest, AStepChargesThePartOfItsItemCodeAsStored) {
  for (const std::string code : {"           5", "            7", "LAVORAZIONE-13"}) {
    SCOPED_TRACE("[" + code + "]");
    ASSERT_EQ(plant::UPCOMM("A", "D", "24         1", "P", code, "FRESATURA", "N°", 1, 30), plant::UpcommResult::kBooked);
    RowEntry e = Step("24         1", "1", "FRESATURA", 3, 0);
    e.compon = code;
    e.ccosto = 20;
    const RowSaveResult r = Save(e);
    ASSERT_EQ(r.result, RowSave::kSaved);
    plant::STDETT rows({}, true, true);
    rows.GoTo(r.recno);
    EXPECT_EQ(rt::RTrim(rows.COMPON()), code);
    plant::COMMPA parts({}, true, true);
    parts.SetOrder("CODICE");
    ASSERT_TRUE(parts.Seek(db::Value(plant::JobKey("24         1", 20) + rt::PadR(code, 20))));
    EXPECT_DOUBLE_EQ(parts.QTAE(), 4);
    EXPECT_DOUBLE_EQ(parts.COSTOE(), 90);
    int count = 0;
    for (parts.GoTop(); !parts.Eof(); parts.Skip()) count += rt::AllTrim(parts.COMPON()) == rt::AllTrim(code) ? 1 : 0;
    EXPECT_EQ(count, 1);
    plant::STDETT remove;
    ASSERT_EQ(RemoveRow(remove, r.recno), RowRemove::kRemoved);
    parts.Seek(db::Value(plant::JobKey("24         1", 20) + rt::PadR(code, 20)));
    EXPECT_DOUBLE_EQ(parts.QTAE(), 1);
    EXPECT_DOUBLE_EQ(parts.COSTOE(), 30);
  }
}

TEST_F(WorkSheetTest, RowFiguresFollowTheirStoredFields) {
  RowEntry e = Step("24         1", "1", "TORNITURA", 2, 0, 1.5);
  e.ccosto = 30;
  e.charge = "FISSO";
  e.chargeValue = 5;
  ASSERT_EQ(Save(e).result, RowSave::kSaved);
  plant::STDETT r({}, true, true);
  r.GoTop();
  EXPECT_EQ(r.ORE(), "        2:00");
  EXPECT_DOUBLE_EQ(r.COSTO(), 20);
  EXPECT_DOUBLE_EQ(r.COSTO_A(), 5);  // a charge other than overtime keeps its cost
  EXPECT_EQ(rt::RTrim(r.ADDIZ()), "FISSO");
  const RowFigures f = RowFiguresOf(r);
  EXPECT_DOUBLE_EQ(f.qty, 3);
  EXPECT_DOUBLE_EQ(f.cost, 65);
  EXPECT_EQ(Parts().at("24         1|TORNITURA"), std::make_pair(3.0, 65.0));
}

// Refusals write nothing: no row, no booking; each names its field.
TEST_F(WorkSheetTest, RefusedRowsWriteNothing) {
  struct Case {
    const char* what;
    RowEntry entry;
    double s;
    const char* field;
  };
  RowEntry noText = Step("24         1", "1", "", 1, 0);
  RowEntry zeroHours = Step("24         1", "1", "FRESATURA", 1, 0, 0);
  RowEntry fixedChargeNoCost = Step("24         1", "1", "FRESATURA", 1, 0);
  fixedChargeNoCost.charge = "FISSO";
  fixedChargeNoCost.chargeValue = 10;
  RowEntry wideCharge = fixedChargeNoCost;
  wideCharge.chargeValue = 1500;
  RowEntry wideQty = Step("24         1", "1", "PIEGATURA", 0, 0);
  wideQty.h = false;
  wideQty.qta = 1000;
  RowEntry expenseNoCost = Expense("24         1", "1", "VIAGGIO", 1, 0, 20);
  const std::vector<Case> cases = {
      {"no step nor expense", noText, 20, "CBLAVORAZIONE"},
      {"standard hours 0", zeroHours, 20, "COREST"},
      {"charge with a standard-hour cost of 0", fixedChargeNoCost, 0, "CB_ADD"},
      {"charge cost beyond COSTO_A", wideCharge, 20, "CB_ADD"},
      {"quantity beyond QTA", wideQty, 20, "CQTA"},
      {"expense without cost", expenseNoCost, 20, "CCOSTO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RowSaveResult r = Save(c.entry, c.s);
    EXPECT_EQ(r.result, RowSave::kRefused);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->field, c.field);
    EXPECT_FALSE(r.refusal->message.empty());
    EXPECT_EQ(LiveRows(), 0u);
    EXPECT_TRUE(Parts().empty());
  }
}

// What the editor asks of a step's row before storing it: the operator of
// a step measured in time and worked by hand, then the work that charges
// the row, whatever the step's hours flag; an expense is asked nothing here.
TEST_F(WorkSheetTest, AStepsRowLacksItsOperatorOrTheWorkItCharges) {
  const auto step = [](bool h, int hours, double qta, const char* oper, const char* macch) {
    RowEntry e = Step("24         1", "1", "FRESATURA", hours, 0);
    e.h = h;
    e.qta = qta;
    e.oper = oper;
    e.macch = macch;
    return e;
  };
  const struct {
    const char* what;
    RowEntry entry;
    const char* missing;  // "" nothing
  } cases[] = {
      {"timed, by hand, nothing", step(true, 0, 0, kNoChoice, kNoChoice), "CB_OPERATORE"},
      {"timed, by hand, the operator only", step(true, 0, 0, "LUIGI", kNoChoice), "CORE"},
      {"timed, by hand, whole", step(true, 2, 0, "LUIGI", kNoChoice), ""},
      {"timed, on a machine, no time", step(true, 0, 0, kNoChoice, "TORNIO"), "CORE"},
      {"timed, on a machine, its time", step(true, 1, 0, kNoChoice, "TORNIO"), ""},
      {"in pieces, nothing", step(false, 0, 0, kNoChoice, kNoChoice), "CQTA"},
      {"in pieces, the operator only", step(false, 0, 0, "LUIGI", kNoChoice), "CQTA"},
      {"in pieces, its quantity", step(false, 0, 5, kNoChoice, kNoChoice), ""},
      {"in pieces, a time", step(false, 2, 0, "LUIGI", kNoChoice), ""},
      {"in pieces, on a machine, nothing", step(false, 0, 0, kNoChoice, "TORNIO"), "CQTA"},
      {"no step chosen", Step("24         1", "1", "", 0, 0), ""},
      {"an expense", Expense("24         1", "1", "TRASFERTA", 0, 15, 20), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<data::Refusal> missing = MissingWork(c.entry);
    EXPECT_EQ(missing ? missing->field : "", c.missing);
    if (missing) {
      EXPECT_FALSE(missing->message.empty());
    }
  }
}

// A job order held elsewhere: the row is not written.
TEST_F(WorkSheetTest, AHeldJobOrderLeavesTheRowUnwritten) {
  ASSERT_EQ(Save(Step("24         1", "1", "TORNITURA", 1, 0)).result, RowSave::kSaved);
  plant::COMMPA other;
  other.GoTop();
  ASSERT_TRUE(other.RLock());
  plant::STDETT rows({}, true, true);
  rows.GoTop();
  RowEntry again = Step("24         1", "1", "TORNITURA", 3, 0);
  again.recno = rows.RecNo();
  const RowSaveResult r = Save(again);
  EXPECT_EQ(r.result, RowSave::kLocked);
  EXPECT_EQ(Save(Step("24         1", "1", "TORNITURA", 2, 0)).result, RowSave::kLocked);
  other.Unlock();
  rows.GoTop();
  EXPECT_EQ(rows.ORE(), "        1:00");
  EXPECT_EQ(LiveRows(), 1u);
  EXPECT_EQ(Parts(), RowSums());
}

// A job order deleted while its sheet window waits: a new sheet and a new
// or changed row are refused, saying so, and write nothing; a row of it
// removed takes nothing back from it.
TEST_F(WorkSheetTest, ADeletedJobOrderTakesNoSheetAndNoRow) {
  const RowSaveResult saved = Save(Step("24         1", "1", "TORNITURA", 1, 0));
  ASSERT_EQ(saved.result, RowSave::kSaved);
  const auto booked = Parts();
  plant::testsupport::DeleteJobOrderHeader("24         1");
  sink_.Clear();

  plant::STATIN headers;
  const SheetSaveResult sheet = SaveNewSheet(headers, {"24         1", "5", kDay, "ROSSI"});
  EXPECT_EQ(sheet.result, SheetSave::kRefused);
  ASSERT_TRUE(sheet.refusal);
  EXPECT_EQ(sheet.refusal->message, kJobOrderGone);
  EXPECT_EQ(plant::STATIN({}, true, true).CountLive(), 0u);

  RowEntry changed = Step("24         1", "1", "TORNITURA", 3, 0);
  changed.recno = saved.recno;
  for (const RowEntry& e : {Step("24         1", "1", "TORNITURA", 3, 0), changed}) {
    SCOPED_TRACE(e.recno);
    const RowSaveResult r = Save(e);
    EXPECT_EQ(r.result, RowSave::kRefused);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, kJobOrderGone);
  }
  EXPECT_EQ(LiveRows(), 1u);
  plant::STDETT rows({}, true, true);
  rows.GoTop();
  EXPECT_EQ(rows.ORE(), "        1:00");
  EXPECT_EQ(Parts(), booked);

  plant::STDETT mine;
  EXPECT_EQ(RemoveRow(mine, saved.recno), RowRemove::kRemoved);
  EXPECT_EQ(LiveRows(), 0u);
  EXPECT_EQ(Parts(), booked);
  EXPECT_TRUE(sink_.Entries().empty());
}

// A row that is not time-based prices its quantity, not its time, as the
// editor shows it; the overtime its time makes adds to what it shows, and
// the job order is booked exactly the figure shown.
TEST_F(WorkSheetTest, ARowIsBookedAtTheFigureItShows) {
  SetOvertimePercent(12.5);
  RowEntry e = Step("24         1", "1", "MONTAGGIO", 10, 0);
  e.h = false;
  e.autoc = true;
  e.qta = 5;
  e.ccosto = 30;
  e.oper = "ROSSI";
  const std::optional<RowCosting> shown = CALCTLAV(e, 30);
  ASSERT_TRUE(shown);
  EXPECT_DOUBLE_EQ(rt::Round(shown->totalCost, 2), 150);
  const RowSaveResult r = Save(e, 30, {true, false});
  ASSERT_EQ(r.result, RowSave::kSaved);
  EXPECT_EQ(asked_, 1);
  plant::STDETT rows({}, true, true);
  ASSERT_TRUE(rows.GoTo(r.recno));
  EXPECT_DOUBLE_EQ(rows.COSTO_S(), 7.5);  // 2 hours over the day's 8, at 12.5% of 30
  e.recno = r.recno;
  e.overtimeCost = rows.COSTO_S();
  const std::optional<RowCosting> reopened = CALCTLAV(e, 30);
  ASSERT_TRUE(reopened);
  EXPECT_DOUBLE_EQ(rt::Round(reopened->totalCost, 2), 157.5);
  EXPECT_DOUBLE_EQ(RowFiguresOf(rows).cost, 157.5);
  EXPECT_EQ(Parts(), (std::map<std::string, std::pair<double, double>>{{"24         1|MONTAGGIO", {5, 157.5}}}));
  EXPECT_EQ(SumSheet("24         1", rt::PadL("1", 12)).CostText(), "157.50");
}

// Saving an unchanged row, whatever its kind, books nothing.
TEST_F(WorkSheetTest, AnUnchangedRowBooksNothingOnItsSave) {
  RowEntry notTimed = Step("24         1", "1", "PIEGATURA", 1, 30, 2);
  notTimed.h = false;
  notTimed.qta = 3;
  notTimed.ccosto = 40;
  const RowSaveResult first = Save(notTimed);
  ASSERT_EQ(first.result, RowSave::kSaved);
  const auto booked = Parts();
  notTimed.recno = first.recno;
  ASSERT_EQ(Save(notTimed).result, RowSave::kSaved);
  EXPECT_EQ(Parts(), booked);
  EXPECT_EQ(Parts(), RowSums());
}

TEST_F(WorkSheetTest, TheOvertimeRuleRunsPastEightHoursOnly) {
  RowEntry morning = Step("24         1", "1", "TORNITURA", 5, 0);
  morning.oper = "MARIO";
  ASSERT_EQ(Save(morning).result, RowSave::kSaved);
  RowEntry afternoon = Step("24         1", "1", "FRESATURA", 3, 0);
  afternoon.oper = "MARIO";
  ASSERT_EQ(Save(afternoon, 20, {true, true}).result, RowSave::kSaved);
  EXPECT_EQ(asked_, 0);  // exactly 8 hours
  RowEntry minute = Step("24         1", "1", "SBAVATURA", 0, 1);
  minute.oper = "MARIO";
  ASSERT_EQ(Save(minute, 20, {false, false}).result, RowSave::kSaved);
  EXPECT_EQ(asked_, 1);
  RowEntry overtime = Step("24         1", "1", "COLLAUDO", 1, 0);
  overtime.oper = "MARIO";
  overtime.charge = kOvertimeCharge;
  overtime.perc = true;
  overtime.chargeValue = 25;
  ASSERT_EQ(Save(overtime).result, RowSave::kSaved);
  EXPECT_EQ(asked_, 1);  // a row of the overtime charge never asks
  plant::STDETT r({}, true, true);
  r.GoBottom();
  EXPECT_DOUBLE_EQ(r.ORESTRA(), 1);
  EXPECT_DOUBLE_EQ(r.COSTO_S(), 5);  // 1 h x 1 x 25 % x 20
  EXPECT_EQ(Parts(), RowSums());
}

// Spreading over rows of two job orders books each row's overtime cost to
// its own job order and rewrites the other sheet's totals; rows of the
// overtime charge and expense rows keep what they had.
TEST_F(WorkSheetTest, OvertimeIsBookedToTheJobOrderOfEachRow) {
  shell::Glob().operatorName = "Io";
  plant::STATIN headers;
  const SheetSaveResult other = SaveNewSheet(headers, {"24         2", "7", kDay, "ROSSI"});
  ASSERT_EQ(other.result, SheetSave::kWritten);
  RowEntry first = Step("24         2", "7", "TORNITURA", 5, 0);
  first.oper = "MARIO";
  first.ccosto = 20;
  ASSERT_EQ(Save(first).result, RowSave::kSaved);
  RowEntry kept = Step("24         2", "7", "COLLAUDO", 1, 0);
  kept.oper = "MARIO";
  kept.charge = kOvertimeCharge;
  kept.perc = true;
  kept.chargeValue = 10;
  ASSERT_EQ(Save(kept).result, RowSave::kSaved);
  RowEntry trip = Expense("24         2", "7", "TRASFERTA", 1, 10, 20);
  trip.oper = "MARIO";
  ASSERT_EQ(Save(trip).result, RowSave::kSaved);
  const auto otherBefore = Parts().at("24         2|TORNITURA");

  RowEntry second = Step("24         1", "1", "FRESATURA", 3, 0);
  second.oper = "MARIO";
  second.ccosto = 20;
  SetOvertimePercent(50);
  const RowSaveResult spread = Save(second, 20, {true, true});
  ASSERT_EQ(spread.result, RowSave::kSaved);
  EXPECT_TRUE(spread.overtimeProblems.empty());
  EXPECT_EQ(asked_, 1);
  // 9 hours: 1 of overtime at 1 x 50 % x 20 = 10, spread 5/9, 1/9 (kept), 3/9.
  plant::STDETT r({}, true, true);
  std::map<std::string, std::pair<double, double>> overtime;
  for (r.GoTop(); !r.Eof(); r.Skip()) overtime[RowDescription(r)] = {r.ORESTRA(), r.COSTO_S()};
  EXPECT_EQ(overtime["TORNITURA"], std::make_pair(0.56, 5.56));
  EXPECT_EQ(overtime["FRESATURA"], std::make_pair(0.33, 3.33));
  EXPECT_EQ(overtime["COLLAUDO"], std::make_pair(1.0, 2.0));
  EXPECT_EQ(overtime["TRASFERTA"], std::make_pair(0.0, 0.0));
  EXPECT_DOUBLE_EQ(Parts().at("24         2|TORNITURA").second, otherBefore.second + 5.56);
  EXPECT_EQ(Parts(), RowSums());
  headers.GoTo(other.recno);
  EXPECT_DOUBLE_EQ(headers.COSTO(), SumSheet("24         2", rt::PadL("7", 12)).cost);
  EXPECT_GT(headers.COSTO(), 0);

  // The whole overtime on one row clears the other job order's share.
  RowEntry third = Step("24         1", "1", "SBAVATURA", 1, 0);
  third.oper = "MARIO";
  third.ccosto = 20;
  ASSERT_EQ(Save(third, 20, {true, false}).result, RowSave::kSaved);
  overtime.clear();
  for (r.GoTop(); !r.Eof(); r.Skip()) overtime[RowDescription(r)] = {r.ORESTRA(), r.COSTO_S()};
  EXPECT_EQ(overtime["TORNITURA"], std::make_pair(0.0, 0.0));
  EXPECT_EQ(overtime["SBAVATURA"], std::make_pair(2.0, 20.0));
  EXPECT_EQ(overtime["COLLAUDO"], std::make_pair(1.0, 2.0));
  EXPECT_EQ(Parts().at("24         2|TORNITURA"), otherBefore);
  EXPECT_EQ(Parts(), RowSums());
}

// Rounded shares add up to the day's overtime, hours and cost, to the cent.
TEST_F(WorkSheetTest, OvertimeSharesAddUpToTheWholeOvertime) {
  SetOvertimePercent(12.5);
  std::vector<uint32_t> saved;
  for (const char* text : {"TORNITURA", "FRESATURA", "SALDATURA"}) {
    RowEntry e = Step("24         1", "1", text, 3, 0);
    e.oper = "MARIO";
    e.ccosto = 20;
    e.operatorHours = 1;
    const RowSaveResult r = Save(e, 20, {true, true});
    ASSERT_EQ(r.result, RowSave::kSaved);
    saved.push_back(r.recno);
  }
  plant::STDETT r({}, true, true);
  double hours = 0, cost = 0;
  for (r.GoTop(); !r.Eof(); r.Skip()) {
    hours += r.ORESTRA();
    cost += r.COSTO_S();
  }
  EXPECT_DOUBLE_EQ(rt::Round(hours, 2), 1);
  EXPECT_DOUBLE_EQ(rt::Round(cost, 2), 2.5);
  EXPECT_DOUBLE_EQ(Parts().at("24         1|TORNITURA").second + Parts().at("24         1|FRESATURA").second +
                       Parts().at("24         1|SALDATURA").second,
                   182.5);
  EXPECT_EQ(Parts(), RowSums());
}

// A row another workstation removes while the question is open is neither
// rewritten nor charged, and the day is counted again without it.
TEST_F(WorkSheetTest, TheSpreadWorksOnTheRowsThereWhenTheAnswerComes) {
  SetOvertimePercent(50);
  RowEntry first = Step("24         1", "1", "TORNITURA", 5, 0);
  first.oper = "MARIO";
  first.ccosto = 20;
  first.operatorHours = 1;
  ASSERT_EQ(Save(first).result, RowSave::kSaved);
  RowEntry second = Step("24         2", "1", "FRESATURA", 3, 0);
  second.oper = "MARIO";
  second.ccosto = 20;
  second.operatorHours = 1;
  const RowSaveResult removed = Save(second);
  ASSERT_EQ(removed.result, RowSave::kSaved);
  RowEntry third = Step("24         1", "1", "SALDATURA", 2, 0);
  third.oper = "MARIO";
  third.ccosto = 20;
  third.operatorHours = 1;
  plant::STDETT rows;
  const RowSaveResult r = SaveRow(rows, third, 20, OvertimePercent(), [&](const rt::Date&, std::string_view, double) {
    plant::STDETT other;
    EXPECT_EQ(RemoveRow(other, removed.recno), RowRemove::kRemoved);
    return OvertimeChoice{true, true};
  });
  ASSERT_EQ(r.result, RowSave::kSaved);
  EXPECT_TRUE(r.overtimeProblems.empty());
  // 7 hours are left: no overtime is due.
  plant::STDETT check({}, true, true);
  for (check.GoTop(); !check.Eof(); check.Skip()) {
    EXPECT_DOUBLE_EQ(check.ORESTRA(), 0) << RowDescription(check);
    EXPECT_DOUBLE_EQ(check.COSTO_S(), 0) << RowDescription(check);
  }
  EXPECT_EQ(Parts().count("24         2|FRESATURA") ? Parts().at("24         2|FRESATURA") : std::make_pair(0.0, 0.0),
            std::make_pair(0.0, 0.0));
  EXPECT_EQ(Parts(), RowSums());
}

TEST_F(WorkSheetTest, SheetTotalsAddTimesAndCosts) {
  for (const auto& [h, m] : {std::pair{1, 30}, {0, 45}, {2, 50}}) {
    RowEntry e = Step("24         1", "1", "VOCE " + std::to_string(h), h, m, 1.5);
    e.ccosto = 30;
    ASSERT_EQ(Save(e).result, RowSave::kSaved);
  }
  const SheetTotals t = SumSheet("24         1", rt::PadL("1", 12));
  EXPECT_EQ(t.TimeText(), "5:05");
  EXPECT_DOUBLE_EQ(t.standardHours, 7.625);  // 5:05 x 1.5
  EXPECT_EQ(t.CostText(), "152.50");
  EXPECT_EQ(SumSheet("24         1", rt::PadL("2", 12)).TimeText(), "0:00");
}

// A typed number held by any sheet is refused; the counter skips numbers
// typed earlier; no number, no header.
TEST_F(WorkSheetTest, SheetNumbersAreNeverShared) {
  MakeCounters(12);
  plant::STATIN t;
  const SheetSaveResult typed = SaveNewSheet(t, {"24         1", "2", kDay, "ROSSI"});
  ASSERT_EQ(typed.result, SheetSave::kWritten);
  EXPECT_EQ(typed.numdoc, "           2");
  // A sheet shown on another workstation holds its header all along: new
  // sheets are stored meanwhile.
  plant::STATIN shown;
  ASSERT_TRUE(shown.GoTo(typed.recno));
  ASSERT_TRUE(data::LOCKR(shown));
  const SheetSaveResult again = SaveNewSheet(t, {"24         9", " 2", kDay, "BIANCHI"});
  EXPECT_EQ(again.result, SheetSave::kRefused);
  EXPECT_EQ(again.refusal->field, "CNUMDOC");
  EXPECT_EQ(again.refusal->message, "Lo statino n° 2 esiste già !");
  EXPECT_EQ(SaveNewSheet(t, {"24         1", "", kDay, " "}).refusal->message, kResponsibleMissing);
  EXPECT_EQ(SaveNewSheet(t, {"24         1", "", kDay, "ROSSI"}).numdoc, "           1");
  EXPECT_EQ(SaveNewSheet(t, {"24         1", "", kDay, "ROSSI"}).numdoc, "           3");
  EXPECT_EQ(t.CountLive(), 3u);
  data::UNLOCKR(shown);
}

// Two workstations typing the same new numbers at the same moment: each
// number is stored once and the other save refused, under the counter's lock
// and, in a folder without the counter, under the header table's lock.
TEST_F(WorkSheetTest, TwoWorkstationsTypingOneNumberStoreOneHeader) {
  constexpr int kNumbers = 20;
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  for (const bool counters : {false, true}) {
    SCOPED_TRACE(counters ? "with the counter" : "without the counter");
    if (counters) MakeCounters(12);
    const int first = counters ? 1 + kNumbers : 1;
    const std::vector<int> statuses = testing_support::RunTogether(2, [&](int index) {
      data::SetRetryClock(&quickPauses);
      plant::STATIN t;
      int written = 0;
      for (int n = first; n < first + kNumbers; ++n) {
        const std::string number = std::to_string(n);
        const SheetSaveResult r = SaveNewSheet(t, {index == 0 ? "24         1" : "24         2", number, kDay, "ROSSI"});
        if (r.result == SheetSave::kWritten) {
          ++written;
        } else if (r.result != SheetSave::kRefused || r.refusal->message != "Lo statino n° " + number + " esiste già !") {
          return 255;
        }
      }
      return written;
    });
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_NE(statuses[0], 255);
    EXPECT_NE(statuses[1], 255);
    EXPECT_EQ(statuses[0] + statuses[1], kNumbers);
    std::map<std::string, int> headers;
    plant::STATIN t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) headers[rt::AllTrim(t.NUMDOC())]++;
    for (int n = first; n < first + kNumbers; ++n) EXPECT_EQ(headers[std::to_string(n)], 1) << n;
  }
}

TEST_F(WorkSheetTest, NoCounterNumberStoresNoHeader) {
  plant::STATIN t;
  const SheetSaveResult r = SaveNewSheet(t, {"24         1", "", kDay, "ROSSI"});
  EXPECT_EQ(r.result, SheetSave::kNoNumber);
  EXPECT_EQ(t.LastRec(), 0u);
  EXPECT_FALSE(sink_.Texts(Event::Error).empty());
}

// The row editor's objects and steps come from the job order's tree.
TEST_F(WorkSheetTest, TheEditorOffersTheObjectsAndStepsOfTheJobOrder) {
  data::testsupport::MakeTables(folders_, {"COMMPA_V"});
  plant::COMMPA_V nodes;
  const auto node = [&nodes](const std::string& tipo, const std::string& ordl, const std::string& propri,
                             long id, const std::string& compon, const std::string& descr,
                             const std::string& object) {
    ASSERT_TRUE(nodes.Append());
    nodes.CODICE(rt::PadR("24         1", 20));
    nodes.TIPO(tipo);
    nodes.ORDL(ordl);
    nodes.PROPRI(propri);
    nodes.IDENTI(NodeId(id));
    nodes.COMPON(compon);
    nodes.DESCRIZ(descr);
    nodes.OGGETTO(object);
    ASSERT_TRUE(nodes.Commit());
    nodes.Unlock();
  };
  const std::string root = "           0        ";
  node("B", "", root, 1, "    1", "TAVOLO", "");
  node("B", "", NodeId(1), 2, "GAMBA", "GAMBA", "");
  node("P", "1", NodeId(2), 3, "TORN", "TORNITURA", "GAMBA");
  node("P", "2", NodeId(2), 4, "LUC", "LUCIDATURA", "GAMBA");
  node("P", "3", NodeId(1), 5, "TAGL", "TAGLIO", "PIANO");
  node("P", "4", NodeId(2), 6, "VERN", "VERNICIATURA", "GAMBA");
  EXPECT_EQ(WorkObjects("24         1", false), (std::vector<std::string>{"GAMBA", "PIANO", "GAMBA"}));
  EXPECT_EQ(WorkObjects("24         1", true),
            (std::vector<std::string>{"        1 => TAVOLO", "[TAVOLO]         GAMBA"}));
  EXPECT_EQ(WorkSteps("24         1", "GAMBA"),
            (std::vector<std::string>{"TORNITURA", "LUCIDATURA", "VERNICIATURA"}));
  EXPECT_EQ(WorkSteps("24         1", "").size(), 4u);
  EXPECT_TRUE(WorkObjects("24         2", false).empty());
}

// About 300 random rows (time-based with and without QTA, expenses, with and
// without a charge, standard-hour cost 0 among them, operators crossing 8
// hours): after every save the job orders hold exactly the sum of their
// rows' figures, and a row saved then removed leaves them as they were.
TEST_F(WorkSheetTest, JobOrdersAlwaysHoldTheSumOfTheirRows) {
  const char* env = std::getenv("ZUBO_PROPERTY_SEEDS");
  const int seeds = env != nullptr ? std::max(1, std::atoi(env)) : 1;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::vector<std::string> jobs = {"24         1", "24         2", "25        13"};
    const std::vector<std::string> steps = {"TORNITURA", "FRESATURA", "SALDATURA", "MONTAGGIO"};
    const std::vector<std::string> opers = {"", "MARIO", "LUIGI"};
    const std::vector<double> costs = {20, 30.5, 0};
    std::vector<uint32_t> saved;
    for (int i = 0; i < 300; ++i) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " row " + std::to_string(i));
      const double s = costs[pick(3)];
      const std::string job = jobs[pick(3)];
      RowEntry e;
      const int kind = pick(3);
      if (kind == 2) {
        e = Expense(job, std::to_string(1 + pick(2)), "SPESA " + std::to_string(pick(3)), 1 + pick(500) / 10.0,
                    1 + pick(2000) / 100.0, s == 0 ? 20 : s);
      } else {
        const int step = pick(4);
        // Some steps take no time and cost only their fixed charge: a
        // quantity of 0 with a cost.
        const bool noTime = pick(6) == 0;
        e = Step(job, std::to_string(1 + pick(2)), steps[step], noTime ? 0 : pick(4), noTime ? 0 : 1 + pick(59),
                 0.25 + pick(300) / 100.0);
        e.ccosto = rt::Round(e.corest * s, 2);
        // Two steps are services with a code; a job order books a description
        // under one entry, as the parts list finds it by code or by text.
        e.compon = step < 2 ? "SERV" + std::to_string(step) : "";
        if (kind == 1) {  // not time-based: a quantity, or none and its time
          e.h = false;
          e.qta = pick(2) ? 0 : 1 + pick(900) / 10.0;
        }
        e.operatorHours = 0.5 + pick(100) / 100.0;
        if (pick(2)) {
          const int c = pick(3);
          e.charge = c == 0 ? kOvertimeCharge : c == 1 ? "PERCENTO" : "FISSO";
          e.perc = c != 2;
          e.chargeValue = 1 + pick(300) / 10.0;
        }
        if (noTime) {
          e.charge = "FISSO";
          e.perc = false;
          e.chargeValue = 1 + pick(300) / 10.0;
        }
      }
      e.oper = opers[pick(3)].empty() ? kNoChoice : opers[pick(3)];
      if (!e.oper.empty() && e.oper != kNoChoice) e.oper = opers[1 + pick(2)];
      e.date = kDay + pick(2);
      const OvertimeChoice choice{pick(3) != 0, pick(2) != 0};
      const bool edit = !saved.empty() && pick(4) == 0;
      if (edit) {
        plant::STDETT rows({}, true, true);
        const uint32_t recno = saved[pick(static_cast<int>(saved.size()))];
        rows.GoTo(recno);
        // An existing row keeps its job order, sheet, kind and text.
        e.comprot = rows.COMPROT();
        e.numdoc = rows.NUMDOC();
        e.date = rows.DATAPROT();
        e.step = rt::AllTrim(rows.SPESE()).empty();
        e.stepText = rt::RTrim(rows.LAVORAZ());
        e.expense = rt::RTrim(rows.SPESE());
        e.compon = rt::AllTrim(rows.COMPON());
        e.recno = recno;
      }
      const auto before = Parts();
      const uint32_t live = LiveRows();
      const RowSaveResult r = Save(e, s, choice);
      ASSERT_TRUE(r.result == RowSave::kSaved || r.result == RowSave::kRefused) << static_cast<int>(r.result);
      ASSERT_TRUE(r.overtimeProblems.empty()) << r.overtimeProblems.front();
      if (r.result == RowSave::kRefused) {
        EXPECT_EQ(Parts(), before);
        EXPECT_EQ(LiveRows(), live);
        continue;
      }
      ASSERT_EQ(Parts(), RowSums());
      // A new row without an operator saved and removed at once changes
      // nothing (with an operator its overtime moves other rows' costs).
      if (!edit && StoredChoice(e.oper).empty() && pick(5) == 0) {
        plant::STDETT rows;
        ASSERT_EQ(RemoveRow(rows, r.recno), RowRemove::kRemoved);
        for (const auto& [key, figures] : Parts()) {
          const auto was = before.count(key) ? before.at(key) : std::make_pair(0.0, 0.0);
          ASSERT_EQ(figures, was) << key;
        }
        continue;
      }
      if (!edit) saved.push_back(r.recno);
    }
    ASSERT_EQ(Parts(), RowSums());
  }
}

}  // namespace
}  // namespace production
