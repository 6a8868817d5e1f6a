#include "production/node_detail.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "plant/maccop.h"
#include "plant/maccut.h"
#include "platform/testing/wait_for.h"
#include "production/core/bom_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

constexpr char kAskRecalc[] =
    "Variando parametri come 'Operatore', 'Macchina' e 'Utensile',\rpuò variare anche il costo della lavorazione "
    "!\rDESIDERI CHE IL COSTO VENGA RICALCOLATO ?";

// Operator MARIO (1,5 standard hours per hour) and machine TORNIO (2 per
// hour, counted at 0,5): together 2,5 standard hours per hour of work.
class DetailDialogTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    plant::MACCOP ops;
    ASSERT_TRUE(ops.Append());
    ops.NOME("MARIO");
    ops.OREST(1.5);
    ASSERT_TRUE(ops.Commit());
    ops.Unlock();
    plant::MACCUT res;
    ASSERT_TRUE(res.Append());
    res.MU("M");
    res.DESCRIZ("TORNIO");
    res.OREST(2);
    ASSERT_TRUE(res.Commit());
    res.Unlock();
  }

  static NodeDetailRequest Step(bool timed) {
    NodeDetailRequest r;
    r.caption = "Lavorazione - [L] TAGLIO";
    r.step = true;
    r.timed = timed;
    r.unit = "H";
    r.compon = "L";
    r.rate = 30;
    r.attachmentKey = NodeAttachmentKey(false, "P", NodeId(4));
    r.values.qta = 2;
    r.values.orest = 1.5;
    r.values.durata = "        0:30";
    r.values.op = plant::kNoResource;
    r.values.machine = plant::kNoResource;
    r.values.tool = "";
    return r;
  }
  template <typename W>
  static W* Child(const QDialog& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QString Text(const QDialog& d, const char* name) { return Child<QLineEdit>(d, name)->text(); }
  static double Value(const QDialog& d, const char* name) {
    return rt::ParseNumber(Text(d, name).replace(',', '.').toStdString()).value_or(-999);
  }
  static void Type(NodeDetailDialog& d, const char* name, const QString& text) {
    QLineEdit* e = Child<QLineEdit>(d, name);
    e->setText(text);
    d.Left(e);
  }
};

TEST_F(DetailDialogTest, ATimeBasedStepIsMeasuredByItsWorkingTime) {
  NodeDetailRequest r = Step(true);
  r.values.durata = "        2:00";
  NodeDetailDialog d(nullptr, r);
  EXPECT_EQ(Child<QGroupBox>(d, "GB_TMP")->title(), "Tempo lavorazione");
  EXPECT_TRUE(Text(d, "SL_QTA").isEmpty());
  EXPECT_FALSE(Child<QLineEdit>(d, "SL_QTA")->isEnabled());
  EXPECT_TRUE(Child<QLineEdit>(d, "CCOSTOU")->isReadOnly());
  EXPECT_NEAR(Value(d, "CORET"), 3, 1e-9);     // 2 hours x 1,5
  EXPECT_NEAR(Value(d, "CCOSTOT"), 90, 1e-9);  // at 30 an hour
  // Without a time it is not saved.
  Type(d, "CORE", "0");
  Type(d, "CMINUTI", "0");
  d.SALVA();
  EXPECT_FALSE(d.Result());
  Type(d, "CORE", "2");
  Type(d, "CMINUTI", "30");
  EXPECT_NEAR(Value(d, "CORET"), 3.75, 1e-9);
  Type(d, "CCOSTOU", "99");
  d.SALVA();
  ASSERT_TRUE(d.Result());
  EXPECT_EQ(d.Result()->durata, "        2:30");
  EXPECT_DOUBLE_EQ(d.Result()->orest, 1.5);
  EXPECT_DOUBLE_EQ(d.Result()->cost, 30);  // the standard hour's cost, whatever the box shows
  EXPECT_EQ(d.Result()->op, "");
  EXPECT_EQ(d.Result()->tool, "");
}

TEST_F(DetailDialogTest, AStepByQuantityChecksItsBoxesAndRecomputesOnLeavingThem) {
  NodeDetailDialog d(nullptr, Step(false));
  EXPECT_EQ(Child<QGroupBox>(d, "GB_TMP")->title(), "Tempo per Unità");
  EXPECT_EQ(Text(d, "CORE"), "0");
  EXPECT_EQ(Text(d, "CMINUTI"), "30");
  EXPECT_NEAR(Value(d, "CCOSTOU"), 45, 1e-9);   // 1,5 standard hours at 30
  // The step costs its standard hours: the cost follows them, it is not typed.
  EXPECT_TRUE(Child<QLineEdit>(d, "CCOSTOU")->isReadOnly());
  EXPECT_NEAR(Value(d, "CORET"), 3, 1e-9);      // x 2
  EXPECT_NEAR(Value(d, "CCOSTOT"), 90, 1e-9);
  struct Minutes {
    const char* typed;
    const char* shown;
  };
  for (const Minutes& m : {Minutes{"75", "00"}, Minutes{"5", "05"}}) {
    Type(d, "CMINUTI", m.typed);
    EXPECT_EQ(Text(d, "CMINUTI"), m.shown) << m.typed;
  }
  // The time per unit gives the unit standard hours: 1 h 05', an hour of
  // work counting for one standard hour without an operator, machine or tool.
  Type(d, "CORE", "1");
  EXPECT_NEAR(Value(d, "COREU"), 1.083, 1e-9);
  EXPECT_NEAR(Value(d, "CCOSTOU"), 32.49, 1e-9);
  // Typed unit hours hold until the time changes again.
  Type(d, "COREU", "2");
  EXPECT_NEAR(Value(d, "CCOSTOU"), 60, 1e-9);
  EXPECT_NEAR(Value(d, "CORET"), 4, 1e-9);
  EXPECT_NEAR(Value(d, "CCOSTOT"), 120, 1e-9);
  Type(d, "SL_QTA", "3");
  EXPECT_NEAR(Value(d, "CCOSTOT"), 180, 1e-9);
  Type(d, "SL_QTA", "0");
  d.SALVA();
  EXPECT_FALSE(d.Result());
  Type(d, "SL_QTA", "-1");
  d.SALVA();
  ASSERT_TRUE(d.Result());
  EXPECT_DOUBLE_EQ(d.Result()->qta, -1);
  EXPECT_EQ(d.Result()->durata, "        1:05");
  EXPECT_DOUBLE_EQ(d.Result()->cost, 60);
}

// Minutes count: a time per unit of 0 h 12' is 0,2 hours of work, as many
// standard hours as the step's operator and machine make of it; a step left
// with no standard hours is refused with the reason, as it would cost
// nothing.
TEST_F(DetailDialogTest, TheTimePerUnitGivesTheStandardHours) {
  NodeDetailRequest r = Step(false);
  r.values.orest = 0;
  r.values.durata = "";
  NodeDetailDialog d(nullptr, r);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  // By keys: 0 h 12', then Tab out of the minutes.
  QLineEdit* hours = Child<QLineEdit>(d, "CORE");
  hours->setFocus();
  QTest::keyClicks(hours, "0");
  QTest::keyClick(hours, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Child<QLineEdit>(d, "CMINUTI"));
  QTest::keyClicks(QApplication::focusWidget(), "12");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_NEAR(Value(d, "COREU"), 0.2, 1e-9);
  EXPECT_NEAR(Value(d, "CCOSTOU"), 6, 1e-9);  // at 30 an hour
  EXPECT_NEAR(Value(d, "CCOSTOT"), 12, 1e-9);  // x 2
  sink_.AnswerNext(true);
  QComboBox* op = Child<QComboBox>(d, "CB_OPERATORE");
  op->setCurrentIndex(op->findText("MARIO"));
  d.ResourceChosen();
  EXPECT_NEAR(Value(d, "COREU"), 0.3, 1e-9);  // 1,5 standard hours an hour
  Type(d, "CMINUTI", "20");
  EXPECT_NEAR(Value(d, "COREU"), 0.5, 1e-9);
  Type(d, "CMINUTI", "0");
  EXPECT_NEAR(Value(d, "COREU"), 0, 1e-9);
  Type(d, "CORE", "0");
  Type(d, "SL_QTA", "2");
  d.SALVA();
  EXPECT_FALSE(d.Result());
  ASSERT_EQ(sink_.Texts(Event::Error).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Error)[0].rfind("Le ore standard della lavorazione sono 0", 0), 0u);
  Type(d, "CMINUTI", "12");
  d.SALVA();
  ASSERT_TRUE(d.Result());
  EXPECT_NEAR(d.Result()->orest, 0.3, 1e-9);
  EXPECT_EQ(d.Result()->durata, "        0:12");
}

TEST_F(DetailDialogTest, ResourcesRecalculateTheStepAfterOneQuestion) {
  {
    NodeDetailDialog d(nullptr, Step(true));
    QComboBox* op = Child<QComboBox>(d, "CB_OPERATORE");
    ASSERT_EQ(op->itemText(0), plant::kNoResource);
    ASSERT_GE(op->findText("MARIO"), 0);
    sink_.AnswerNext(true);
    op->setCurrentIndex(op->findText("MARIO"));
    d.ResourceChosen();
    EXPECT_NEAR(Value(d, "COREU"), 1.5, 1e-9);
    QComboBox* machine = Child<QComboBox>(d, "CB_MACCHINA");
    machine->setCurrentIndex(machine->findText("TORNIO"));
    d.ResourceChosen();  // no second question
    EXPECT_NEAR(Value(d, "COREU"), 2.5, 1e-9);
    EXPECT_NEAR(Value(d, "CCOSTOU"), 75, 1e-9);
    EXPECT_NEAR(Value(d, "CORET"), 1.25, 1e-9);  // half an hour of work
    op->setCurrentIndex(0);
    machine->setCurrentIndex(0);
    d.ResourceChosen();
    EXPECT_NEAR(Value(d, "COREU"), 2.5, 1e-9);  // nothing to compute from
    d.SALVA();
    ASSERT_TRUE(d.Result());
    EXPECT_EQ(d.Result()->op, "");
  }
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{kAskRecalc});
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0].rfind("Non è stato selezionato alcun operatore", 0), 0u);

  // Answered No: no later change recalculates.
  NodeDetailDialog d(nullptr, Step(false));
  sink_.AnswerNext(false);
  QComboBox* op = Child<QComboBox>(d, "CB_OPERATORE");
  op->setCurrentIndex(op->findText("MARIO"));
  d.ResourceChosen();
  d.ResourceChosen();
  EXPECT_NEAR(Value(d, "COREU"), 1.5, 1e-9);
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
  d.SALVA();
  ASSERT_TRUE(d.Result());
  EXPECT_EQ(d.Result()->op, "MARIO");
}

TEST_F(DetailDialogTest, AComponentKeepsAPositiveQuantityAndShowsItsItemsFilesUntilItHasItsOwn) {
  Attach("I" + std::string("M1"), "scheda.pdf", "SCHEDA");
  NodeDetailRequest r;
  r.caption = "Materia prima - [M1] VITE";
  r.compon = rt::PadR("M1", 20);
  r.pnum = "PN-7";
  r.attachmentKey = NodeAttachmentKey(false, "P", NodeId(2));
  r.values.qta = 3;
  r.values.cost = 2.5;
  NodeDetailDialog d(nullptr, r);
  QComboBox* files = Child<QComboBox>(d, "CBALLE");
  ASSERT_EQ(files->count(), 1);
  EXPECT_TRUE(files->itemText(0).endsWith("scheda.pdf"));
  for (const char* bad : {"0", "-2"}) {
    Child<QLineEdit>(d, "SL_QTA")->setText(bad);
    d.SALVA();
    EXPECT_FALSE(d.Result()) << bad;
    EXPECT_NEAR(Value(d, "SL_QTA"), 3, 1e-9) << bad;
  }
  Child<QLineEdit>(d, "SL_QTA")->setText("4");
  Child<QLineEdit>(d, "SL_COSTO")->setText("2,75");
  Child<QLineEdit>(d, "CPARTNUM")->setText("PN-8");
  Child<QPlainTextEdit>(d, "CNOTE")->setPlainText("Zincata");
  EXPECT_EQ(Child<QPushButton>(d, "SALVA")->toolTip(), "F5 - Salva");
  d.show();  // a window's keys reach it once it is shown and active
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QTest::keyClick(&d, Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return d.Result().has_value(); }, "the saved values"));  // the key's click runs once the key's own dispatch is over
  EXPECT_DOUBLE_EQ(d.Result()->qta, 4);
  EXPECT_DOUBLE_EQ(d.Result()->cost, 2.75);
  EXPECT_EQ(d.Result()->pnum, "PN-8");
  EXPECT_EQ(d.Result()->notes, "Zincata");
  EXPECT_FALSE(d.Result()->op);
}

// A quantity typed by keys is read by the program's one rule: a point alone
// is the decimal separator, with a comma points group thousands.
TEST_F(DetailDialogTest, TypedQuantitiesFollowTheProgramsOneRule) {
  NodeDetailRequest r;
  r.caption = "Materia prima - [M1] VITE";
  r.compon = rt::PadR("M1", 20);
  r.attachmentKey = NodeAttachmentKey(false, "P", NodeId(2));
  r.values.qta = 3;
  for (const auto& [keys, qta] : {std::pair<const char*, double>{"0.25", 0.25}, {"1,5", 1.5}, {"1.234,5", 1234.5}}) {
    SCOPED_TRACE(keys);
    NodeDetailDialog d(nullptr, r);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QLineEdit* box = Child<QLineEdit>(d, "SL_QTA");
    box->setFocus();
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return box->hasFocus(); }, "the focus in the quantity"));
    box->selectAll();
    QTest::keyClicks(box, keys);
    d.SALVA();
    ASSERT_TRUE(d.Result());
    EXPECT_DOUBLE_EQ(d.Result()->qta, qta);
  }
}

// Stored through the node editor: the part number and the resources reach
// the node; removing a node takes its attachment records, not another's.
TEST_F(DetailDialogTest, TheAnswerIsStoredAndARemovedNodeTakesItsOwnAttachments) {
  Item("P", "B");
  Item("M1", "I", 0, 0, 2);
  Item("L", "P", 0, 0, 5, false, 1);
  plant::DIST_V nodes;
  for (const char* code : {"M1", "L", "M1"}) ASSERT_TRUE(Add(nodes, "P", 0, code).changed);
  NodeDetail c;
  c.qta = 2;
  c.pnum = "PN-1";
  ASSERT_TRUE(SaveNodeDetail(nodes, "P", NodeId(1), c).changed);
  NodeDetail s;
  s.qta = 1;
  s.orest = 1;
  s.durata = "0:10";
  s.op = "MARIO";
  s.machine = "";
  s.tool = "";
  ASSERT_TRUE(SaveNodeDetail(nodes, "P", NodeId(2), s).changed);
  nodes.SetOrder("IDENTI");
  nodes.ClearScope();
  ASSERT_TRUE(nodes.Seek(db::Value(RootCode("P") + NodeId(1))));
  EXPECT_EQ(rt::RTrim(nodes.PNUM()), "PN-1");
  ASSERT_TRUE(nodes.Seek(db::Value(RootCode("P") + NodeId(2))));
  EXPECT_EQ(rt::RTrim(nodes.OPERATORE()), "MARIO");
  EXPECT_EQ(rt::RTrim(nodes.MACCHINA()), "");

  Attach(NodeAttachmentKey(false, "P", NodeId(1)), "a.pdf", "A");
  Attach(NodeAttachmentKey(false, "P", NodeId(1)), "b.pdf", "B");
  Attach(NodeAttachmentKey(false, "P", NodeId(3)), "c.pdf", "C");
  Attach(NodeAttachmentKey(true, "P", NodeId(1)), "d.pdf", "D");
  Attach("IM1", "e.pdf", "E");
  ASSERT_TRUE(RemoveNode(nodes, "P", NodeId(1)).changed);
  EXPECT_TRUE(documents::FILEALLE(NodeAttachmentKey(false, "P", NodeId(1))).empty());
  EXPECT_EQ(documents::FILEALLE(NodeAttachmentKey(false, "P", NodeId(3))).size(), 1u);
  EXPECT_EQ(documents::FILEALLE(NodeAttachmentKey(true, "P", NodeId(1))).size(), 1u);
  EXPECT_EQ(documents::FILEALLE("IM1").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(root_.file("a.pdf")));  // the user's file stays
}

}  // namespace
}  // namespace production
