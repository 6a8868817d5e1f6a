// The item card and the bill-of-materials window as the program joins them.
#include "app/wiring/bom_wiring.h"

#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "base/setdiz.h"
#include "data/data_test_support.h"
#include "items/core/items_test_support.h"
#include "items/itemformg.h"
#include "plant/dist.h"
#include "platform/testing/wait_for.h"
#include "production/core/bom_nodes.h"
#include "production/core/node_id.h"
#include "production/itemdiba.h"

namespace {

using items::testsupport::ItemsTest;

// Complex item 1 "KIT" made of material 2 (3 per unit; 10 in stock at 2.00)
// and material 3 (1 per unit; 2 in stock at 4.00): 2 units can be made,
// at 10.00 each.
class BomCardTest : public ItemsTest {
 protected:
  // The items are stored before the nodes, because AddComponent seeks each component in ITEMS.
  // Items 4 and 5 stay outside the bill. Creation order also fixes the record numbers, which a
  // test below uses as 2 and 5.
  void SetUp() override {
    ItemsTest::SetUp();
    data::testsupport::MakeTables(folders_, {"DIST", "DIST_V", "MACCOP", "MACCUT", "COMMPA"});
    shell::Glob().rightsLetter = "Z";
    shell::SETDIZ();
    wiring::InstallBillOfMaterials();
    kit_ = Item("1", "C", "KIT", 0, 0);
    Item("2", "I", "VITE", 10, 2);
    Item("3", "I", "DADO", 2, 4);
    Item("4", "I", "ROSETTA", 1, 1);
    Item("5", "P", "MONTAGGIO", 0, 0);
    plant::DIST_V nodes;
    for (const char* c : {"2", "3"}) ASSERT_TRUE(AddComponent(nodes, c).changed) << c;
    // Node 1 is the first one added, VITE. The DADO node keeps the quantity it was added with, 1
    // per kit.
    ASSERT_TRUE(production::SetNodeQuantity(nodes, Code("1"), production::NodeId(1), 3).changed);
  }
  // Deleting one window can destroy another in the list, such as a child of a card. Its QPointer
  // then reads null and deleting null does nothing, where a raw pointer would be freed twice.
  void TearDown() override {
    std::vector<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets()) open.emplace_back(w);
    for (const QPointer<QWidget>& w : open) delete w.data();
    items::SetBomHooks({});
    ItemsTest::TearDown();
  }

  // Stores one item and returns its record number. The total value follows from stock and unit
  // value: 10 VITE at 2 get VALORE 20.
  uint32_t Item(const std::string& digits, const std::string& kind, const std::string& descr, double stock,
                double valorM) {
    items::ITEMS t;
    EXPECT_TRUE(t.Append());
    t.CODICE(Code(digits));
    t.TIPO(kind);
    t.DESCRIZ(descr);
    t.UNITA("PZ");
    t.GIACENZA(stock);
    t.VALORE(stock * valorM);
    t.VALOR_M(valorM);
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  // The seek positions the table on the component before AddNode receives it. The parent is fixed
  // to item 1, so this helper builds the kit's bill alone.
  production::NodeChange AddComponent(plant::DIST_V& nodes, const std::string& digits) {
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    EXPECT_TRUE(it.Seek(db::Value(rt::PadR(Code(digits), 20))));
    return production::AddNode(nodes, {Code("1"), "KIT", ""}, it);
  }
  // Record 0 opens a card for a new item of the given kind in mode 0. Another record opens in mode
  // 2, with its code read from the table and cut to 12 characters.
  items::ITEMFORMG* Card(uint32_t recno, const std::string& kind = "") {
    items::ItemCardOpening o;
    o.kind = kind;
    o.mode = recno == 0 ? 0 : 2;
    o.recno = recno;
    if (recno != 0) {
      items::ITEMS t({}, true, true);
      t.GoTo(recno);
      o.code = rt::Left(t.CODICE(), 12);
    }
    return items::OpenItemCard(o, nullptr);
  }
  // Searches the card's descendants, so null means the window was not opened or has already been
  // destroyed.
  production::ITEMDIBA* Window(QWidget* card) { return card->findChild<production::ITEMDIBA*>(); }

  uint32_t kit_ = 0;
};

TEST_F(BomCardTest, AComplexItemsCardShowsWhatItsComponentsAllowAndTheWindowHandsBackNewFigures) {
  items::ITEMFORMG* card = Card(kit_);
  ASSERT_NE(card, nullptr);
  // VITE allows 10 / 3 = 3 whole kits and DADO 2 / 1 = 2; the smaller one counts.
  EXPECT_EQ(card->Edit("CGIACENZA")->text(), "2");
  QPushButton* distinta = card->Button("DISTINTA");
  ASSERT_TRUE(distinta->isEnabled());
  EXPECT_TRUE(distinta->toolTip().endsWith("Esploso articolo")) << distinta->toolTip().toStdString();
  distinta->click();
  production::ITEMDIBA* w = Window(card);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Composizione (1) KIT");
  EXPECT_EQ(w->TreePage()->Tree()->topLevelItemCount(), 2);
  EXPECT_EQ(w->TreePage()->Tree()->topLevelItem(0)->text(0), "(2) VITE [PZ 3]");

  // Material 3 goes: the stock of 2 alone allows 3 units.
  w->TreePage()->Tree()->setCurrentItem(w->TreePage()->Tree()->topLevelItem(1));
  sink_.AnswerNext(true);  // the removal is asked first
  w->Button("RIMUOVI")->click();
  EXPECT_EQ(w->TreePage()->Tree()->topLevelItemCount(), 1);
  QTest::keyClick(w, Qt::Key_Escape);
  // The window leaves the card's children only when it is destroyed, which can take some turns of
  // the event loop, hence the wait before the new figures are read.
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return Window(card) == nullptr; }, "the bill of materials closed by Esc"));
  EXPECT_EQ(card->Edit("CGIACENZA")->text(), "3");
  // One kit now costs 3 VITE at 2.00, down from 10.00 with the DADO.
  EXPECT_DOUBLE_EQ(card->Logic().Shown().valorM, 6);
  items::ITEMS stored({}, true, true);
  EXPECT_EQ(stored.CountLive(), 5u);  // nothing saved by the card
}

TEST_F(BomCardTest, ANewComplexItemIsStoredBeforeItsWindowOpens) {
  items::ITEMFORMG* card = Card(0, "C");
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->Button("DISTINTA")->isEnabled());  // until the description opens the card
  // The card must be the active window for the field to take the focus, so that the Tab below
  // really leaves it.
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card));
  card->Edit("CDESCRIZ")->setFocus();
  QTest::keyClicks(card->Edit("CDESCRIZ"), "telaio");
  QTest::keyClick(card->Edit("CDESCRIZ"), Qt::Key_Tab);
  ASSERT_TRUE(card->Button("DISTINTA")->isEnabled());
  sink_.AnswerNext(true);  // stored without a VAT code
  card->Button("DISTINTA")->click();
  items::ITEMS stored({}, true, true);
  stored.SetOrder("CODICE");
  ASSERT_EQ(stored.CountLive(), 6u);
  // The fixture holds codes 1 to 5, so the new item gets 6.
  ASSERT_TRUE(stored.Seek(db::Value(rt::PadR(Code("6"), 20))));
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "TELAIO");
  EXPECT_EQ(card->Edit("CCODICE")->text(), "6");
  production::ITEMDIBA* w = Window(card);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Composizione (6) TELAIO");
  EXPECT_TRUE(card->isVisible());
}

// Record 2 is VITE, of kind I, and record 5 is MONTAGGIO, of kind P.
TEST_F(BomCardTest, MaterialsAndServicesHaveNoBill) {
  for (uint32_t recno : {2u, 5u}) {
    items::ITEMFORMG* card = Card(recno);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->Button("DISTINTA")->isEnabled()) << recno;
  }
}

TEST_F(BomCardTest, TheWindowRoutesItsButtonsByTab) {
  items::ITEMFORMG* card = Card(kit_);
  card->Button("DISTINTA")->click();
  production::ITEMDIBA* w = Window(card);
  ASSERT_NE(w, nullptr);
  // These buttons act on the tree: they must be off on the list page and on again after the return
  // to the first one.
  const char* kTreeButtons[] = {"DETTAGLIO", "AGGIUNGIROOT", "AGGIUNGI", "RIMUOVI", "EXPANDALL"};
  EXPECT_EQ(w->Tabs()->currentIndex(), 0);
  // The shared tab keys turn the pages wherever the focus stands.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w->Tabs()->currentIndex(), 1);
  for (const char* b : kTreeButtons) EXPECT_FALSE(w->Button(b)->isEnabled()) << b;
  EXPECT_TRUE(w->Button("STAMPA")->isEnabled());  // the component list report
  EXPECT_EQ(w->ListPage()->Grid()->rowCount(), 2);
  EXPECT_DOUBLE_EQ(w->ListPage()->TotalAverage(), 3 * 2 + 1 * 4);  // refreshed from the items
  w->Tabs()->setCurrentIndex(0);
  for (const char* b : kTreeButtons) EXPECT_TRUE(w->Button(b)->isEnabled()) << b;
  EXPECT_TRUE(w->Button("STAMPA")->isEnabled());  // the tree's print dialog
  w->Button("EXPANDALL")->click();
  EXPECT_EQ(w->Button("EXPANDALL")->toolTip(), "F9 - Comprime tutti i componenti");
  // The click above changed the tooltip to the collapsing text, so F9 must toggle it back to the
  // expanding one, checked below.
  QTest::keyClick(w, Qt::Key_F9);  // every button has its key
  EXPECT_EQ(w->Button("AGGIUNGI")->toolTip(), "F2 - Nuovo componente");
  EXPECT_EQ(w->Button("RIMUOVI")->toolTip(), "F6 - Elimina componente");
  EXPECT_EQ(w->Button("EXPANDALL")->toolTip(), "F9 - Espande tutti i componenti");
  // Only Abbandona closes it.
  w->close();
  // Queued work runs first, so that a close carried out late would still be noticed by the check.
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(Window(card), w);
}

}  // namespace
