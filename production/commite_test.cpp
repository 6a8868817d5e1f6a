/*
 * Drives the job order picker against a real document form and test tables. The fixture stores one
 * job order, one composition row and one material, then opens a sales document tied to that job.
 * The tests pick entries by call and by key, and check the rows the form receives, the quantity
 * recorded on the composition row and the tabs shown for a sale or a purchase. Pickers get the
 * form both as host and as receiver, so free rows and item rows end up in the same ARIGHE.
 */
#include "production/commite.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "documents/form/form_test_support.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commesse.h"
#include "plant/commvo.h"
#include "production/core/composition.h"

namespace production {
namespace {

using documents::form::testsupport::Code;
using Event = rt::RecordingSink::Event;
// The blanks count: a job number fills 12 characters, and the tables are keyed by it at that
// width.
constexpr const char* kJob = "26         5";

class CommiteTest : public documents::form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO", "COMMPA_V", "EXTCOM", "COMMESSE"});
    {
      plant::COMMESSE jobs;
      ASSERT_TRUE(jobs.Append() && jobs.NPROT(kJob) && jobs.Commit());
      jobs.Unlock();
    }
    AddItem("1", 50, 500);
    plant::COMMVO rows;
    // Record 0 asks for a new row, the same convention COMMCOMP follows for a new entry.
    uint32_t row = 0;
    CompositionRow r;
    r.comp = "3";
    r.voce = "TELAIO";
    r.un = "PZ";
    r.qta = 4;
    r.costo = 80;
    r.sconto = 5;
    ASSERT_TRUE(SaveCompositionRow(rows, kJob, row, r));
    // A material under it.
    plant::COMMPA_V nodes;
    ASSERT_TRUE(nodes.Append());
    nodes.CODICE(plant::JobKey(kJob, 20));
    nodes.COMPON(Code("1"));
    // PROPRI and IDENTI hold a number right-aligned in 12 characters and then padded to 20: here
    // eleven blanks, "1" and eight blanks.
    nodes.PROPRI(rt::PadR(rt::PadL("1", 12), 20));
    nodes.IDENTI(rt::PadR(rt::PadL("2", 12), 20));
    nodes.TIPO("I");
    nodes.DESCRIZ("ARTICOLO 1");
    ASSERT_TRUE(nodes.Commit());
    nodes.Unlock();
    form_ = std::make_unique<documents::form::MoviformLogic>(documents::form::FormUi{});
    documents::form::FormParams p = Params("V", "D", AddDocument("BVD", "ROSSI SPA", {}));
    p.comprot = kJob;
    form_->Open(p);
  }
  // Opens the table afresh on each call, so it reads what the form has stored. GoTop is enough to
  // find the row because the fixture stores just one.
  static double QtaOk() {
    plant::COMMVO t({}, true, true);
    t.GoTop();
    return t.QTAOK();
  }
  std::unique_ptr<documents::form::MoviformLogic> form_;
};

TEST_F(CommiteTest, ASalesDocumentAddsCompositionRowsAndItems) {
  COMMITE picker(nullptr, *form_, *form_, kJob, "BVD");
  ASSERT_EQ(picker.Tabs()->count(), 3);
  EXPECT_EQ(picker.Tabs()->tabText(0), "Voci Commessa");
  EXPECT_EQ(picker.Tabs()->tabText(2), "Materie Prime");
  ASSERT_EQ(picker.List()->topLevelItemCount(), 1);
  EXPECT_EQ(picker.List()->topLevelItem(0)->text(2), "TELAIO");
  picker.SELEZIONA();
  const documents::RowEntry& added = form_->State().ARIGHE.back();
  // The number 3 of the composition row leads the description. The quantity is 1, not the 4 of the
  // row, since SELEZIONA adds a single unit.
  EXPECT_EQ(rt::RTrim(added.descr), "3 TELAIO");
  EXPECT_EQ(added.qtyNow, 1);
  EXPECT_EQ(added.priceNow, 80);
  EXPECT_EQ(QtaOk(), 1);
  // The first picker was closed by its choice, so the item path gets a new one. Its tab 2 lists
  // the material, which is added by item code.
  COMMITE again(nullptr, *form_, *form_, kJob, "BVD");
  again.Tabs()->setCurrentIndex(2);
  ASSERT_EQ(again.List()->topLevelItemCount(), 1);
  again.SELEZIONA();
  EXPECT_EQ(rt::AllTrim(form_->State().ARIGHE.back().code), "1");
  // Material delivered to the customer is no spend of the job order.
  plant::COMMPA parts({}, true, true);
  parts.GoTop();
  EXPECT_TRUE(parts.Eof());
}

// The picker by keys: each button names its key, Return on the list takes
// the entry, F4 leaves.
TEST_F(CommiteTest, TheEntryIsTakenByReturnAndEachButtonByItsKey) {
  COMMITE picker(nullptr, *form_, *form_, kJob, "BVD");
  for (const auto& [name, key] : {std::pair{"NUOVO", "F2 - "}, std::pair{"SELEZIONA", "F7 - "},
                                  std::pair{"ABBANDONA", "F4 - "}}) {
    EXPECT_TRUE(picker.findChild<QPushButton*>(name)->toolTip().startsWith(key)) << name;
  }
  picker.show();
  picker.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  const size_t before = form_->State().ARIGHE.size();
  QTest::keyClick(picker.List(), Qt::Key_Return);
  EXPECT_EQ(form_->State().ARIGHE.size(), before + 1);
  QTest::keyClick(picker.List(), Qt::Key_F4);
  EXPECT_FALSE(picker.isVisible());
}

// Its tabs turn by Ctrl+Tab and Ctrl+PgDn from the list, and back by
// Ctrl+Shift+Tab and Ctrl+PgUp, as in the other windows; the list follows.
TEST_F(CommiteTest, ItsTabsTurnByCtrlTabAndCtrlPageDown) {
  COMMITE picker(nullptr, *form_, *form_, kJob, "BVD");
  picker.show();
  picker.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  ASSERT_EQ(picker.Tabs()->currentIndex(), 0);
  QTest::keyClick(picker.List(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(picker.Tabs()->currentIndex(), 1);
  QTest::keyClick(picker.List(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(picker.Tabs()->currentIndex(), 2);
  ASSERT_EQ(picker.List()->topLevelItemCount(), 1);
  // UserRole holds the entry's digit, and 3 is the digit of "Materie Prime".
  EXPECT_EQ(picker.List()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 3) << "the list follows its tab";
  QTest::keyClick(picker.List(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(picker.Tabs()->currentIndex(), 1);
  // Qt reports Tab with Shift held as Key_Backtab, so this is the Ctrl+Shift+Tab of the user.
  QTest::keyClick(picker.List(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(picker.Tabs()->currentIndex(), 0);
}

TEST_F(CommiteTest, APurchaseShowsNoCompositionRowsAndAGoneRowAddsNothing) {
  COMMITE purchase(nullptr, *form_, *form_, kJob, "BAD");
  EXPECT_EQ(purchase.Tabs()->tabText(0), "Complessi");
  EXPECT_EQ(purchase.Tabs()->tabText(2), "Lavorazioni");
  EXPECT_EQ(purchase.Tabs()->currentIndex(), 1);  // "Materie Prime"
  // Built before the row is deleted, so its list still shows the entry while the table no longer
  // has it.
  COMMITE picker(nullptr, *form_, *form_, kJob, "BVD");
  {
    plant::COMMVO rows;
    rows.GoTop();
    ASSERT_TRUE(rows.RLock() && rows.Delete() && rows.Commit());
    rows.Unlock();
  }
  const size_t before = form_->State().ARIGHE.size();
  picker.SELEZIONA();
  EXPECT_EQ(form_->State().ARIGHE.size(), before);
  // The missing row is told to the user once, and the document keeps its rows as they were.
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
}

}  // namespace
}  // namespace production
