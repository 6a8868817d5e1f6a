#include "production/itemdiba.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>

#include "data/lockr.h"
#include "plant/dist_v.h"
#include "platform/gui/data_browser.h"
#include "platform/testing/wait_for.h"
#include "production/core/bom_reports.h"
#include "items/item_list.h"
#include "production/core/bom_test_support.h"
#include "production/core/matricomp.h"
#include "production/item_pick_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;
using testsupport::Dump;

// Product P: M1 (3 per unit, last cost 2, average 2,5, 20 in stock), M2
// (1 per unit, last cost 4, its row without an average cost, none in stock) and step L
// (1, at the standard hour's 30). Product PA, whose code begins with P's,
// holds M1 too.
class FlatListTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    Item("P", "B");
    Item("PA", "B");
    Item("M1", "I", 20, 2.5, 2);
    Item("M2", "I", 0, 0, 4);
    Item("L", "P", 0, 0, 0, false, 1);
    plant::DIST_V nodes;
    for (const char* code : {"M1", "M2", "L"}) ASSERT_TRUE(Add(nodes, "P", 0, code).changed) << code;
    ASSERT_TRUE(Add(nodes, "PA", 0, "M1").changed);
    ASSERT_TRUE(SetNodeQuantity(nodes, "P", NodeId(1), 3).changed);
    plant::DIST flat;
    const auto write = [&flat](const char* code, const std::function<void()>& change) {
      ASSERT_TRUE(flat.Seek(db::Value(RootCode("P") + RootCode(code))));
      ASSERT_TRUE(data::LOCKR(flat, 1));
      change();
      ASSERT_TRUE(flat.Commit());
      data::UNLOCKR(flat);
    };
    write("M1", [&flat] { flat.I_GIAC(20); });
    write("M2", [&flat] { flat.COSTO_MED(0); });
    flatPath_ = flat.Path();
  }

  // The grid row of `code`; -1 when not shown.
  static int RowOf(const TABCOMP_LISTA& list, const char* code) {
    for (int r = 0; r < list.Grid()->rowCount(); ++r) {
      if (list.Grid()->item(r, TABCOMP_LISTA::kCode)->text() == code) return r;
    }
    return -1;
  }
  static QString Total(const TABCOMP_LISTA& list, const char* name) {
    return list.findChild<QLineEdit*>(name)->text();
  }

  // The component `code` added at the base of the bill in `window` by keys:
  // F8, then picked from the item list's every kind by its description and
  // Return.
  static void PickByF8(ITEMDIBA& window, const std::string& code) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    testsupport::PickItem(window, "Tutti", QString::fromStdString("DESCR " + code),
                          [&] { QTest::keyClick(&window, Qt::Key_F8); });
  }

  // The bill of `code` built in its window by keys, `components` added in
  // turn at its base (PickByF8).
  static void BuildBill(const std::string& code, std::initializer_list<const char*> components) {
    ITEMDIBA window(code, "PRODOTTO " + code, {});
    window.show();
    for (const char* c : components) ASSERT_NO_FATAL_FAILURE(PickByF8(window, c));
  }

  std::string flatPath_;
};

// The product's own steps page, reached by keys: its steps with their
// standard hours and time, and the two totals of RICALCOLA; a second step
// added meanwhile is counted when the page is shown again.
TEST_F(FlatListTest, TheStepsPageListsTheProductsStepsWithTheirTotals) {
  Item("T", "P", 0, 0, 0, true, 2, "        1:30");
  ITEMDIBA window("P", "PRODOTTO", {});
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([&window] { return window.Tabs()->currentIndex() == 2; }, "the steps page"));
  TABCOMP_LAVORAZIONE* steps = window.StepsPage();
  EXPECT_EQ(steps->Browser()->model()->rowCount(), 1);
  EXPECT_EQ(steps->SL_TOTORE()->text().toStdString(), "1.00");  // L: 1 piece x 1 std h
  EXPECT_EQ(steps->SL_TOTTMP()->text().toStdString(), "0:00");
  plant::DIST_V nodes;
  ASSERT_TRUE(Add(nodes, "P", 0, "T").changed);  // one hour at 2 std h per hour
  QTest::keyClick(&window, Qt::Key_PageUp, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([&window] { return window.Tabs()->currentIndex() == 2; }, "the steps page"));
  EXPECT_EQ(steps->Browser()->model()->rowCount(), 2);
  EXPECT_EQ(steps->SL_TOTORE()->text().toStdString(), "3.00");
  EXPECT_EQ(steps->SL_TOTTMP()->text().toStdString(), "1:00");
}

TEST_F(FlatListTest, TheListShowsOneProductsRowsWithTheirTotals) {
  TABCOMP_LISTA list("P");
  list.FILTRA();
  QTableWidget* g = list.Grid();
  ASSERT_EQ(g->rowCount(), 3);  // PA's M1 is not among them
  // Last cost 3 x 2 + 4 + 30; average 3 x 2,5 + M2 at its last cost 4 + 30.
  EXPECT_DOUBLE_EQ(list.TotalLast(), 40);
  EXPECT_DOUBLE_EQ(list.TotalAverage(), 41.5);
  EXPECT_EQ(Total(list, "SL_TOTU"), "40,00000");
  shell::Glob().settings.twoDeci = true;
  list.RICALCOLA();
  EXPECT_EQ(Total(list, "SL_TOTM"), "41,50");
  // Only quantity and last cost are edited in place; missing figures are red.
  const int m2 = RowOf(list, "M2");
  for (int c = 0; c < g->columnCount(); ++c) {
    const bool editable = c == TABCOMP_LISTA::kQuantity || c == TABCOMP_LISTA::kLastCost;
    EXPECT_EQ((g->item(m2, c)->flags() & Qt::ItemIsEditable) != 0, editable) << c;
    const bool red = c == TABCOMP_LISTA::kAverageCost || c == TABCOMP_LISTA::kStock;
    EXPECT_EQ(g->item(m2, c)->foreground().color() == Qt::red, red) << c;
  }
  EXPECT_NE(g->item(RowOf(list, "M1"), TABCOMP_LISTA::kStock)->foreground().color(), Qt::red);

  TABCOMP_LISTA empty("X");
  empty.FILTRA();
  EXPECT_EQ(empty.Grid()->rowCount(), 0);
  EXPECT_DOUBLE_EQ(empty.TotalLast(), 0);
  EXPECT_DOUBLE_EQ(empty.TotalAverage(), 0);
}

TEST_F(FlatListTest, AnEditInTheGridIsStoredAndALastCostRecomputesTheTotals) {
  TABCOMP_LISTA list("P");
  list.FILTRA();
  const int m1 = RowOf(list, "M1");
  list.Grid()->item(m1, TABCOMP_LISTA::kLastCost)->setText("2,5");
  EXPECT_DOUBLE_EQ(list.TotalLast(), 41.5);
  EXPECT_EQ(list.Grid()->item(m1, TABCOMP_LISTA::kLastCost)->text(), "2,50000");
  list.Grid()->item(m1, TABCOMP_LISTA::kQuantity)->setText("4");
  EXPECT_DOUBLE_EQ(list.TotalLast(), 41.5);  // until the next recomputation
  plant::DIST flat({}, true, true);
  ASSERT_TRUE(flat.Seek(db::Value(RootCode("P") + RootCode("M1"))));
  EXPECT_DOUBLE_EQ(flat.QTA(), 4);
  EXPECT_DOUBLE_EQ(flat.COSTO_ULT(), 2.5);
  ASSERT_TRUE(flat.Seek(db::Value(RootCode("PA") + RootCode("M1"))));
  EXPECT_DOUBLE_EQ(flat.QTA(), 1);  // the other product's row is its own
  list.RICALCOLA();
  EXPECT_DOUBLE_EQ(list.TotalLast(), 44);
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(list.Partial(), "");
  // A component without a cost: the totals are the rest's, marked partial.
  plant::DIST row;
  ASSERT_TRUE(row.Seek(db::Value(RootCode("P") + RootCode("M1"))));
  ASSERT_TRUE(data::LOCKR(row, 1));
  row.COSTO_MED(0);
  ASSERT_TRUE(row.Commit());
  data::UNLOCKR(row);
  list.Grid()->item(m1, TABCOMP_LISTA::kLastCost)->setText("0");
  list.RICALCOLA();
  EXPECT_DOUBLE_EQ(list.TotalLast(), 34);
  EXPECT_EQ(list.Partial(), "Totale parziale, senza costo: M1");
}

// Typed by keys, a number is read as everywhere else in the program: a point
// with no comma is the decimal separator, with a comma points group thousands.
TEST_F(FlatListTest, TypedNumbersFollowTheProgramsOneRule) {
  TABCOMP_LISTA list("P");
  list.FILTRA();
  list.show();
  list.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  const int m1 = RowOf(list, "M1");
  const struct {
    int column;
    const char* keys;
    double qta, cost;
  } cases[] = {
      {TABCOMP_LISTA::kQuantity, "0.25", 0.25, 2},   {TABCOMP_LISTA::kQuantity, "1,5", 1.5, 2},
      {TABCOMP_LISTA::kQuantity, "1.234,5", 1234.5, 2}, {TABCOMP_LISTA::kLastCost, "0.25", 1234.5, 0.25},
      {TABCOMP_LISTA::kLastCost, "1,5", 1234.5, 1.5},  {TABCOMP_LISTA::kLastCost, "1.234,5", 1234.5, 1234.5},
      {TABCOMP_LISTA::kQuantity, "12.34,5", 1234.5, 1234.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    QTableWidget* g = list.Grid();
    g->setCurrentCell(m1, c.column);
    g->setFocus();
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return g->hasFocus(); }, "the focus in the list"));
    // The first key opens the cell's editor; the others go to it.
    for (const char* k = c.keys; *k != 0; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, "the cell's editor"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return QApplication::focusWidget() == g; }, "the focus back in the list"));
    plant::DIST flat({}, true, true);
    ASSERT_TRUE(flat.Seek(db::Value(RootCode("P") + RootCode("M1"))));
    EXPECT_DOUBLE_EQ(flat.QTA(), c.qta);
    EXPECT_DOUBLE_EQ(flat.COSTO_ULT(), c.cost);
  }
  // "12.34,5" is not a number: refused with a message, the cell as stored.
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Quantità non valida!"}));
  EXPECT_EQ(list.Grid()->item(m1, TABCOMP_LISTA::kQuantity)->text(), "1.234,500");
}

// A step's row costs what its nodes cost at their own standard hours, as
// the cost report does: the window counts it again when it opens (the
// hour's cost may have changed; the step's item card does not count) and
// the grid takes no typed cost for it.
TEST_F(FlatListTest, AStepsCostFollowsItsNodesAndIsNotTyped) {
  Item("T", "P", 0, 0, 12, false, 2);  // 12 on its card, 2 std h per piece
  plant::DIST_V nodes;
  ASSERT_TRUE(Add(nodes, "P", 0, "T").changed);
  shell::Glob().settings.oraSt = 40;
  ITEMDIBA window("P", "PRODOTTO", {});
  TABCOMP_LISTA* list = window.ListPage();
  list->FILTRA();
  const CostDetail report = CostDetailOf(MATRICOMP(nodes, "P", false), "", 40);
  EXPECT_NEAR(list->TotalLast(), 3 * 2 + 4 + 40 + 80, 1e-9);
  EXPECT_NEAR(list->TotalLast(), report.materials + report.steps, 1e-9);
  const int t = RowOf(*list, "T");
  EXPECT_EQ(list->Grid()->item(t, TABCOMP_LISTA::kLastCost)->flags() & Qt::ItemIsEditable, 0);
  const std::string before = Dump(root_, flatPath_);
  EXPECT_FALSE(list->EDIT(t, TABCOMP_LISTA::kLastCost, "5"));
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"Il costo di una lavorazione è dato dalle sue ore standard in distinta:\rsi "
                                      "modifica nel dettaglio della lavorazione."}));
  EXPECT_EQ(list->Grid()->item(t, TABCOMP_LISTA::kLastCost)->text(), "80,00000");
  EXPECT_EQ(Dump(root_, flatPath_), before);
}

// Steps put into a bill by the picker without opening their detail have no
// standard hours: each is priced by its card (one hour of laser cutting at
// 30, another step at 30), in the bill's last cost as in its average, and a
// job order of 5 of the product plans 5 times the bill's total.
TEST_F(FlatListTest, StepsAddedWithoutTheirDetailArePricedByTheirCards) {
  MakeYear({"COMMVO", "EXTCOM", "COMMESSE", "CODMERC", "CODTIP", "ANAGRAFI", "IVA", "QTASEDE", "GIORMAG"});
  Item("3001", "B");
  Item("W", "I", 0, 10.5, 10.5);
  Item("9001", "P", 0, 30);
  Item("9003", "P", 0, 30);
  // The bill's window: each component a base one (F8), picked from the item
  // list's every kind by its description and Return; no detail opened.
  ITEMDIBA window("3001", "PRODOTTO", {});
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const char* code : {"W", "9001", "9003"}) ASSERT_NO_FATAL_FAILURE(PickByF8(window, code));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
  EXPECT_EQ(Flat("3001"), (std::map<std::string, double>{{"9001", 1}, {"9003", 1}, {"W", 1}}));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([&window] { return window.Tabs()->currentIndex() == 1; }, "the list page"));
  TABCOMP_LISTA* list = window.ListPage();
  EXPECT_NEAR(list->TotalAverage(), 70.5, 1e-9);
  EXPECT_NEAR(list->TotalLast(), 70.5, 1e-9);
  const int step = RowOf(*list, "9001");
  ASSERT_GE(step, 0);
  EXPECT_EQ(list->Grid()->item(step, TABCOMP_LISTA::kLastCost)->text().toStdString(), "30,00000");
  EXPECT_NE(list->Grid()->item(step, TABCOMP_LISTA::kLastCost)->foreground().color(), Qt::red);

  EXPECT_NEAR(PlannedForFive("26         1", "STAFFA", "3001"), 5 * 70.5, 1e-9);
}

// Sub-assemblies two deep whose steps were never opened (priced by their
// cards) beside a step with standard hours and a card cost (its hours win):
// the bill's list, its cost report whole and per sub-assembly, and the plan
// of a job order of 5 agree with the cards times the rolled quantities.
TEST_F(FlatListTest, NestedStepsWithoutDetailRollUpAtEveryLevel) {
  MakeYear({"COMMVO", "EXTCOM", "COMMESSE"});
  Item("N", "B");
  Item("S1", "C");
  Item("S2", "C");
  Item("X", "P", 0, 0, 30);          // no standard hours: its card
  Item("Y", "P", 0, 10, 25);         // no standard hours: its average first
  Item("T", "P", 0, 0, 12, false, 2);  // 2 standard hours at 30: 60, not 12
  Item("MM", "I", 0, 4, 4);
  plant::DIST_V nodes;
  // Ids: S1 1, X 2, MM 3, S2 4, Y 5, T 6.
  const std::pair<long, const char*> tree[] = {{0, "S1"}, {1, "X"}, {1, "MM"}, {1, "S2"}, {4, "Y"}, {4, "T"}};
  for (const auto& [parent, code] : tree) ASSERT_TRUE(Add(nodes, "N", parent, code).changed) << code;
  for (const auto& [id, qty] : {std::pair{1L, 2.0}, {3L, 3.0}, {4L, 2.0}}) {
    ASSERT_TRUE(SetNodeQuantity(nodes, "N", NodeId(id), qty).changed) << id;
  }
  EXPECT_EQ(Flat("N"), (std::map<std::string, double>{{"MM", 6}, {"T", 4}, {"X", 2}, {"Y", 4}}));
  const double s2 = 10 + 2 * 30;           // one S2
  const double s1 = 30 + 3 * 4 + 2 * s2;   // one S1
  const double n = 2 * s1;
  ITEMDIBA window("N", "PRODOTTO", {});
  TABCOMP_LISTA* list = window.ListPage();
  list->FILTRA();
  EXPECT_NEAR(list->TotalLast(), n, 1e-9);
  const std::vector<MatrixRow> matrix = MATRICOMP(nodes, "N", false);
  const CostDetail whole = CostDetailOf(matrix, "", 30);
  EXPECT_NEAR(whole.materials + whole.steps, n, 1e-9);
  for (const auto& [id, unit] : {std::pair{1L, s1}, {4L, s2}}) {
    SCOPED_TRACE(id);
    const CostDetail part = CostDetailOf(matrix, NodeId(id), 30);
    EXPECT_NEAR(part.materials + part.steps, unit, 1e-9) << part.subtitle;
  }

  EXPECT_NEAR(PlannedForFive("26         2", "GRUPPO", "N"), 5 * n, 1e-9);
}

// A step with standard hours and a card cost: its last cost is its hours
// (2 at 30), its average still its card (12), so the list's two totals for
// 4 of it part: 240 against 48. Which figure an hours-costed step's average
// should carry (the card also feeds the product's own card through the
// stock check) is the owner's to decide: until then each total keeps its
// own source.
TEST_F(FlatListTest, AStepWithHoursCostsItsHoursLastAndItsCardOnAverage) {
  Item("Q", "B");
  Item("T", "P", 0, 0, 12, false, 2);
  plant::DIST_V nodes;
  ASSERT_TRUE(Add(nodes, "Q", 0, "T").changed);
  ASSERT_TRUE(SetNodeQuantity(nodes, "Q", NodeId(1), 4).changed);
  ITEMDIBA window("Q", "PRODOTTO", {});
  TABCOMP_LISTA* list = window.ListPage();
  list->FILTRA();
  EXPECT_NEAR(list->TotalLast(), 4 * 2 * 30, 1e-9);
  EXPECT_NEAR(list->TotalAverage(), 4 * 12, 1e-9);
}

TEST_F(FlatListTest, RefusedEditsWriteNothing) {
  TABCOMP_LISTA list("P");
  list.FILTRA();
  const int m1 = RowOf(list, "M1");
  QTableWidgetItem* cost = list.Grid()->item(m1, TABCOMP_LISTA::kLastCost);
  const std::string before = Dump(root_, flatPath_);

  for (const char* bad : {"abc", "-1"}) {
    cost->setText(bad);
    EXPECT_EQ(cost->text(), "2,00000") << bad;
  }
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Costo non valido!", "Costo non valido!"}));

  plant::DIST theirs;
  ASSERT_TRUE(theirs.Seek(db::Value(RootCode("P") + RootCode("M1"))));
  shell::Glob().operatorName = "Anna";
  ASSERT_TRUE(data::LOCKR(theirs, 1));
  shell::Glob().operatorName = "Io";
  list.Grid()->item(m1, TABCOMP_LISTA::kQuantity)->setText("7");
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("dall'operatore ANNA"), std::string::npos);
  EXPECT_EQ(list.Grid()->item(m1, TABCOMP_LISTA::kQuantity)->text(), "3,000");
  data::UNLOCKR(theirs);

  // A row removed meanwhile by the tree of another workstation.
  plant::DIST_V nodes;
  ASSERT_TRUE(RemoveNode(nodes, "P", NodeId(2)).changed);
  const std::string removed = Dump(root_, flatPath_);
  list.Grid()->item(RowOf(list, "M2"), TABCOMP_LISTA::kLastCost)->setText("9");
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "Il componente è stato eliminato da un altro operatore!");
  EXPECT_EQ(RowOf(list, "M2"), -1);
  EXPECT_EQ(Dump(root_, flatPath_), removed);
  EXPECT_NE(removed, before);
}

// A bill built top-down by keys. Sub-product 3002, without a bill yet, goes
// into 3001's bill beside washer W: the clerk is told that its components
// will not count until it is added again once its bill is made. Its own
// bill then built (R and W): the clerk is told, once, that 3001's bill holds
// it and keeps the copy it took. Both bills stand as copying made them.
// A third bill taking 3001 takes its empty copy of 3002: the clerk is told
// there which part is short and how to count it.
TEST_F(FlatListTest, ABillBuiltTopDownTellsTheClerkWhatTheCopiesLeaveOut) {
  Item("3001", "B");
  Item("3002", "B");
  Item("W", "I", 0, 10.5, 10.5);
  Item("R", "I", 0, 0.5, 0.5);
  ASSERT_NO_FATAL_FAILURE(BuildBill("3001", {"W", "3002"}));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"L'articolo 3002 (DESCR 3002) non ha ancora una distinta base: i suoi componenti "
                                     "non saranno conteggiati finché non verrà inserito di nuovo, dopo averne creato "
                                     "la distinta."});
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(BuildBill("3002", {"R", "W"}));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La distinta di 3001 (DESCR 3001) contiene 3002 e mantiene la copia della sua "
                                     "distinta presa quando vi è stato inserito.\rPer aggiornarla, eliminare 3002 e "
                                     "inserirlo di nuovo."});
  EXPECT_EQ(Flat("3001"), (std::map<std::string, double>{{"W", 1}}));
  EXPECT_EQ(Flat("3002"), (std::map<std::string, double>{{"R", 1}, {"W", 1}}));
  sink_.Clear();
  Item("3000", "B");
  {
    ITEMDIBA window("3000", "TELAIO", {});
    window.show();
    ASSERT_NO_FATAL_FAILURE(PickByF8(window, "3001"));
  }
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La distinta di 3001 (DESCR 3001) contiene 3002 (DESCR 3002) senza tutti i "
                                     "componenti della sua distinta: quelli mancanti non saranno conteggiati.\rPer "
                                     "conteggiarli, eliminare 3002 e inserirlo di nuovo sotto 3001 con quantità 1."});
  EXPECT_EQ(Flat("3000"), (std::map<std::string, double>{{"W", 1}}));
}

}  // namespace
}  // namespace production
