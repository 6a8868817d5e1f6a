#include "production/esplosotv.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "data/lockr.h"
#include "plant/job_test_support.h"
#include "production/core/bom_test_support.h"
#include "production/core/job_order.h"
#include "production/itemdiba.h"
#include "production/node_detail.h"
#include "production/prdett.h"
#include "platform/testing/processes.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

// Product P: sub-assembly S holding material M and the time-based step T
// (one hour and a half of 2 standard hours); material M right under P.
class TreePaneTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    Item("P", "B");
    Item("S", "C");
    Item("M", "I", 0, 0, 2);
    Item("T", "P", 0, 0, 0, true, 2);
    nodes_ = std::make_unique<plant::DIST_V>();
    const std::pair<long, const char*> tree[] = {{0, "S"}, {1, "M"}, {1, "T"}, {0, "M"}};
    for (const auto& [parent, code] : tree) ASSERT_TRUE(Add(*nodes_, "P", parent, code).changed) << code;
    NodeDetail d;
    d.orest = 2;
    d.durata = "1:30";
    ASSERT_TRUE(SaveNodeDetail(*nodes_, "P", NodeId(3), d).changed);
  }
  void TearDown() override {
    SetNodeDetailRunner({});
    SetPrintDialogRunner({});
    BomTest::TearDown();
  }
  std::unique_ptr<ESPLOSOTV> Pane(bool jobOrder = false) {
    ESPLOSOTV::Owner owner;
    owner.code = "P";
    owner.descr = "PRODOTTO P";
    owner.jobOrder = jobOrder;
    owner.expandAll = [this] { ++expanded_; };
    return std::make_unique<ESPLOSOTV>(*nodes_, owner);
  }
  std::unique_ptr<plant::DIST_V> nodes_;
  int expanded_ = 0;
};

// The print dialog opens on its choice, never on a button of its bar: Tab
// and Space typed at once never print.
TEST(PrdettTest, TheDialogOpensOnItsChoiceNotOnAButton) {
  PRDETT d(nullptr, true, false);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  EXPECT_EQ(QApplication::focusWidget(), d.Option(TreeReport::kSummary));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(d.LCONFERMA && d.LSTAMPA) << "nothing printed";
  d.reject();
}

TEST_F(TreePaneTest, TheTreeFollowsTheNodesWithTheirLabels) {
  shell::Glob().settings.quantityDecimals = 2;
  auto pane = Pane();
  QTreeWidget* t = pane->Tree();
  ASSERT_EQ(t->topLevelItemCount(), 2);
  EXPECT_EQ(t->topLevelItem(0)->text(0), "(S) DESCR S [PZ 1.00]");
  ASSERT_EQ(t->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(t->topLevelItem(0)->child(1)->text(0), "(T) DESCR T [PZ 1:30]");  // a duration, not a quantity
  EXPECT_EQ(pane->SelectedId(), NodeId(1));  // the first node is selected
  t->setCurrentItem(t->topLevelItem(0)->child(1));
  EXPECT_EQ(pane->SelectedId(), NodeId(3));
  shell::Glob().settings.quantityDecimals = 0;
  pane->BUILDTV();
  EXPECT_EQ(t->topLevelItem(1)->text(0), "(M) DESCR M [PZ 1]");
  EXPECT_EQ(Pane(true)->Tree()->topLevelItem(1)->text(0), "M |=====> DESCR M [PZ 1]");
}

TEST_F(TreePaneTest, AnInsertionIntoAStepIsRefusedAndTheListStillCloses) {
  auto pane = Pane();
  QTreeWidget* t = pane->Tree();
  t->setCurrentItem(t->topLevelItem(0)->child(1));
  pane->NUOVO(false);
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  ASSERT_TRUE(it.Seek(db::Value(rt::PadR("M", 20))));
  EXPECT_TRUE(pane->SALVARIGA(it, {}));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{kUnderStep});
  EXPECT_EQ(expanded_, 0);
  // Into the sub-assembly it goes, and the tree is rebuilt and expanded.
  t->setCurrentItem(t->topLevelItem(0));
  pane->NUOVO(false);
  EXPECT_TRUE(pane->SALVARIGA(it, {}));
  EXPECT_EQ(expanded_, 1);
  EXPECT_EQ(t->topLevelItem(0)->childCount(), 3);
  EXPECT_EQ(Flat("P")["M"], 3);
}

TEST_F(TreePaneTest, TheDetailStoresTheQuantityAndRollsItDown) {
  auto pane = Pane();
  QTreeWidget* t = pane->Tree();
  NodeDetailRequest seen;
  SetNodeDetailRunner([&seen](const NodeDetailRequest& r) -> std::optional<NodeDetail> {
    seen = r;
    NodeDetail d = r.values;
    d.qta = 4;
    return d;
  });
  t->setCurrentItem(t->topLevelItem(0));  // S: M and T below it count 4 times
  pane->DETTAGLIO();
  EXPECT_EQ(seen.caption, "Complesso - [S] DESCR S");
  EXPECT_EQ(t->topLevelItem(0)->text(0), "(S) DESCR S [PZ 4]");
  EXPECT_EQ(Flat("P"), (std::map<std::string, double>{{"M", 5}, {"T", 12}}));
  // Abandoned: nothing changes.
  SetNodeDetailRunner([](const NodeDetailRequest&) { return std::nullopt; });
  pane->DETTAGLIO();
  EXPECT_EQ(Flat("P"), (std::map<std::string, double>{{"M", 5}, {"T", 12}}));
}

// Another workstation stores a note on the node while its detail is open
// here: the detail's save is refused naming it, nothing is written (the
// quantity typed here rolls nothing down) and the other desk's note stays.
TEST_F(TreePaneTest, TheDetailOverANodeAnotherDeskChangedWritesNothing) {
  auto pane = Pane();
  QTreeWidget* t = pane->Tree();
  const auto before = Flat("P");
  const auto nodeNote = [] {
    plant::DIST_V disk;
    disk.SetOrder("IDENTI");
    return disk.Seek(db::Value(RootCode("P") + NodeId(1))) ? rt::RTrim(disk.Text("NOTE")) : std::string("?");
  };
  SetNodeDetailRunner([](const NodeDetailRequest& r) -> std::optional<NodeDetail> {
    const std::vector<int> other = testing_support::RunTogether(1, [](int) {
      plant::DIST_V theirs;
      theirs.SetOrder("IDENTI");
      return theirs.Seek(db::Value(RootCode("P") + NodeId(1))) && data::LOCKR(theirs, 5) &&
                     theirs.PutText("NOTE", "VERNICIARE") && theirs.Commit()
                 ? 0
                 : 1;
    });
    EXPECT_EQ(other, std::vector<int>{0});
    NodeDetail d = r.values;
    d.qta = 4;
    return d;
  });
  t->setCurrentItem(t->topLevelItem(0));
  pane->DETTAGLIO();
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("modificato da un altro operatore"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("(Note)"), std::string::npos) << warnings[0];
  EXPECT_EQ(Flat("P"), before);
  EXPECT_EQ(nodeNote(), "VERNICIARE");
}

TEST_F(TreePaneTest, RemovingATopNodeOfAJobOrderFromTheTreeDoesNothing) {
  auto pane = Pane(true);
  pane->Tree()->setCurrentItem(pane->Tree()->topLevelItem(1));
  EXPECT_TRUE(pane->RIMUOVI());
  EXPECT_EQ(Flat("P").count("M"), 1u);
}

// The tree of a job order deleted meanwhile takes no change: an insertion,
// a removal and a detail are each refused, saying so.
TEST_F(TreePaneTest, TheTreeOfADeletedJobOrderTakesNoChange) {
  plant::testsupport::MakeJobOrders(folders_, {"P"});
  plant::testsupport::DeleteJobOrderHeader("P");
  auto pane = Pane(true);
  QTreeWidget* t = pane->Tree();
  const auto flat = Flat("P");
  t->setCurrentItem(t->topLevelItem(0));
  pane->NUOVO(false);
  items::ITEMS it({}, true, true);
  it.SetOrder("CODICE");
  ASSERT_TRUE(it.Seek(db::Value(rt::PadR("M", 20))));
  EXPECT_TRUE(pane->SALVARIGA(it, {}));
  t->setCurrentItem(t->topLevelItem(0)->child(0));
  sink_.AnswerNext(true);
  EXPECT_FALSE(pane->RIMUOVI());
  SetNodeDetailRunner([](const NodeDetailRequest& r) -> std::optional<NodeDetail> {
    NodeDetail d = r.values;
    d.qta = 4;
    return d;
  });
  pane->DETTAGLIO();
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>(3, kJobOrderGone));
  EXPECT_EQ(Flat("P"), flat);
  EXPECT_EQ(t->topLevelItem(0)->childCount(), 2);
}

// The bill's window opens with the keys in its tree: the arrows move the
// current node, and F6 asks before it removes the node it names, the one
// the arrows reached.
TEST_F(TreePaneTest, F6AsksBeforeRemovingTheNodeTheArrowsReached) {
  QPointer<ITEMDIBA> window = OpenItemDiba(nullptr, "P", "PRODOTTO P", {});
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* tree = window->findChild<QTreeWidget*>("TVITEM");
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([tree] { return QApplication::focusWidget() == tree; }, 20000))
      << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
  QTest::keyClick(tree, Qt::Key_Down);
  ASSERT_EQ(tree->currentItem(), tree->topLevelItem(1)) << "Down does not move to the second node";
  sink_.AnswerNext(false);
  QTest::keyClick(tree, Qt::Key_F6);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !sink_.Texts(Event::Question).empty(); }, 20000)) << "F6 asks nothing";
  EXPECT_NE(sink_.Texts(Event::Question).back().find("(M) DESCR M"), std::string::npos)
      << sink_.Texts(Event::Question).back();
  EXPECT_EQ(tree->topLevelItemCount(), 2) << "No removes nothing";
  sink_.AnswerNext(true);
  QTest::keyClick(tree, Qt::Key_F6);
  ASSERT_TRUE(QTest::qWaitFor([tree] { return tree->topLevelItemCount() == 1; }, 20000)) << "Yes removes the node";
  EXPECT_NE(tree->topLevelItem(0)->text(0).indexOf("(S)"), -1) << "the other node stays";
  window->ABBANDONA();
}

struct Answer {
  const char* button;
  TreeReport choice;
};

TEST_F(TreePaneTest, PrintDialogChoosesTheReportAndHowToHandItOn) {
  shell::Glob().installFolder = pdf_test::InstallFolder();
  ASSERT_TRUE(testing_support::WriteFileBytes(shell::Glob().programFolder + "kvx.jdz", pdf_test::MakeJpeg(3)));
  auto pane = Pane();
  QTreeWidget* t = pane->Tree();
  t->setCurrentItem(t->topLevelItem(0));
  std::vector<std::string> captions;
  bool nodeChoices = false;
  bool summaryFirst = false;
  Answer answer{"PREVIEW", TreeReport::kNodeCost};
  SetPrintDialogRunner([&](PRDETT& d) {
    captions = {d.windowTitle().toStdString(), d.Option(TreeReport::kProductDetail)->text().toStdString(),
                d.Option(TreeReport::kProductCost)->text().toStdString()};
    nodeChoices = d.Option(TreeReport::kNodeDetail)->isEnabled() && d.Option(TreeReport::kNodeCost)->isEnabled();
    summaryFirst = d.Option(TreeReport::kSummary)->isChecked();
    d.Option(answer.choice)->setChecked(true);
    if (std::string(answer.button) == "PREVIEW") {
      EXPECT_EQ(d.findChild<QPushButton*>("PREVIEW")->toolTip(), "F8 - Visualizza");
      QTest::keyClick(&d, Qt::Key_F8);
    } else {
      d.findChild<QPushButton*>(answer.button)->click();
    }
  });
  pane->STAMPA("PRODOTTO P [P]");
  EXPECT_EQ(captions, (std::vector<std::string>{"Stampa dettaglio", "Dettaglio Prodotto", "Prodotto"}));
  EXPECT_TRUE(nodeChoices);
  EXPECT_TRUE(summaryFirst);
  // "Visualizza" opens the cost report of the selected node, written in the program folder.
  const std::string cost = shell::Glob().programFolder + "PrCos.pdf";
  EXPECT_EQ(sink_.Texts(Event::Viewer), std::vector<std::string>{cost});
  EXPECT_NE(pdf_test::PdfText(cost).find("Dettaglio Costi [S] DESCR S"), std::string::npos);

  // "Abbandona" writes nothing; without a selection the node choices are
  // off; a job order's tree names the job order.
  std::filesystem::remove(cost);
  answer = {"ANNULLA", TreeReport::kProductCost};
  pane->STAMPA("PRODOTTO P [P]");
  EXPECT_FALSE(std::filesystem::exists(cost));
  auto job = Pane(true);
  job->Tree()->setCurrentItem(nullptr);
  answer = {"PREVIEW", TreeReport::kSummary};
  job->STAMPA("COMMESSA");
  EXPECT_EQ(captions, (std::vector<std::string>{"Stampa dettaglio", "Dettaglio Commessa", "Commessa"}));
  EXPECT_FALSE(nodeChoices);
  EXPECT_EQ(sink_.Texts(Event::Viewer).size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(shell::Glob().programFolder + "PrRiDett.pdf"));
}

}  // namespace
}  // namespace production
