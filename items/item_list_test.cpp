#include "items/item_list.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "items/core/bom_hook.h"
#include "items/core/items_test_support.h"
#include "items/itemformg.h"
#include "items/itemcomp.h"
#include "items/itemsede.h"
#include "items/itemformi.h"
#include <QRadioButton>
#include "base/setdiz.h"
#include "data/datatable.h"
#include "platform/testing/wait_for.h"
#include "ui/combo_popup_keys.h"
#include "ui/vantissle.h"

namespace items {
namespace {

struct Receiver : ItemReceiver {
  bool SALVARIGA(ITEMS& item, const RowRequest& row) override {
    codes.push_back(rt::AllTrim(item.CODICE()));
    rows.push_back(row);
    return accept;
  }
  bool accept = true;
  std::vector<std::string> codes;
  std::vector<RowRequest> rows;
};

class ItemWindowTest : public testsupport::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    shell::Glob().rightsLetter = "Z";
    shell::SETDIZ();
  }
  ITEMFORMG* Card(ITEM& list) { return list.findChild<ITEMFORMG*>(); }
  // Types `text` into the description of a new card, the card losing the
  // keys to another window meanwhile when `away`; the first Tab out of the
  // description then opens the card and goes to the extended description,
  // the next to the model.
  static void DescribeAndTabTwice(QWidget* card, QLineEdit* description, const char* text, bool away) {
    card->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card));
    description->setFocus();
    QTest::keyClicks(description, text);
    if (away) {
      QWidget other;
      other.show();
      other.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
      card->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(card));
    }
    ASSERT_EQ(QApplication::focusWidget(), description);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "CDESEST");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "CMOD");
  }
  // Return on a new card without a VAT code, the question answered No: asked
  // once about the code, nothing stored.
  void ReturnAnsweredNoStoresNothing() {
    sink_.AnswerNext(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    const std::vector<std::string> asked = sink_.Texts(rt::RecordingSink::Event::Question);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("codice I.V.A."), std::string::npos) << asked[0];
    EXPECT_EQ(ITEMS({}, true, true).CountLive(), 0u);
  }
  int Columns(ITEM& list) { return list.Browser()->model()->columnCount(); }
};

TEST_F(ItemWindowTest, NewItemEnteredByKeyboardIsStoredAndShown) {
  shell::Glob().settings.um = "PZ";
  ITEM list({});
  list.show();
  EXPECT_EQ(Columns(list), 7);
  EXPECT_EQ(list.Tabs()->tabText(0), "Articoli");
  EXPECT_FALSE(list.ButtonEnabled("MODIFICA"));
  list.Button("NUOVO")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->Button("SALVA")->isEnabled());  // until a description is there
  EXPECT_EQ(card->Edit("CUNITA")->text(), "PZ");
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card));
  card->Edit("CDESCRIZ")->setFocus();
  QTest::keyClicks(card->Edit("CDESCRIZ"), "vite m6");
  QTest::keyClick(card->Edit("CDESCRIZ"), Qt::Key_Tab);  // leaving the description opens the card
  ASSERT_TRUE(card->Button("SALVA")->isEnabled());
  card->Amount("CLISTINO1")->SetValue(rt::Value(1.25));
  sink_.AnswerNext(true);  // stored without a VAT code
  QTest::keyClick(card, Qt::Key_F5);
  EXPECT_TRUE(zubo::testwait::WaitFor([] { return ITEMS({}, true, true).CountLive() == 1u; }, "the item stored by F5"));
  ITEMS stored({}, true, true);
  ASSERT_EQ(stored.CountLive(), 1u);
  stored.GoTop();
  EXPECT_EQ(rt::AllTrim(stored.CODICE()), "1");
  EXPECT_EQ(Counter(7), Code("1"));
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "VITE M6");
  EXPECT_EQ(stored.LISTINO1(), 1.25);
  EXPECT_EQ(rt::RTrim(list.Table().DESCRIZ()), "VITE M6");
  EXPECT_TRUE(list.ButtonEnabled("MODIFICA"));
}

TEST_F(ItemWindowTest, CardSavesItsOwnItemWhateverTheListDoes) {
  AddItem(Code("1"), "I", "ALFA");
  AddItem(Code("2"), "I", "BETA");
  ITEM list({});
  list.show();
  list.Table().GoTop();
  list.Button("MODIFICA")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->windowTitle(), "Articolo [1] ALFA");
  EXPECT_FALSE(card->Edit("CCODICE")->isEnabled());
  list.Table().GoBottom();  // the user moves the list meanwhile
  card->Edit("CDESCRIZ")->setText("ALFA NUOVA");
  card->Button("SALVA")->click();
  ITEMS stored({}, true, true);
  stored.GoTo(1);
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "ALFA NUOVA");
  stored.GoTo(2);
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "BETA");
}

// The Tab stops of a card, from its description round to it again.
std::vector<std::string> TabChain(QWidget* card, QWidget* description) {
  card->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(card));
  description->setFocus();
  std::vector<std::string> chain;
  for (int i = 0; i < 80; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    QWidget* at = QApplication::focusWidget();
    if (at == nullptr || at == description) break;
    chain.push_back(at->objectName().toStdString() + " (" + at->metaObject()->className() + ")");
  }
  return chain;
}

// A new card and a stored one walk the same Tab chain.
TEST_F(ItemWindowTest, ANewAndAStoredCardHaveOneTabChain) {
  AddItem(Code("1"), "I", "ALFA");
  ITEM list({});
  list.show();
  list.Table().GoTop();
  list.Button("MODIFICA")->click();
  ITEMFORMG* stored = Card(list);
  ASSERT_NE(stored, nullptr);
  const std::vector<std::string> storedChain = TabChain(stored, stored->Edit("CDESCRIZ"));
  stored->Button("ABBANDONA")->click();
  ASSERT_TRUE(zubo::testwait::WaitFor([&list, this] { return Card(list) == nullptr || !Card(list)->isVisible(); },
                                      "the stored card closed"));
  ITEM again({});
  again.show();
  again.Button("NUOVO")->click();
  ITEMFORMG* fresh = Card(again);
  ASSERT_NE(fresh, nullptr);
  QTest::keyClicks(fresh->Edit("CDESCRIZ"), "vite m6");
  std::vector<std::string> newChain = TabChain(fresh, fresh->Edit("CDESCRIZ"));
  // Only a new item's code is typed.
  ASSERT_FALSE(newChain.empty());
  EXPECT_EQ(newChain.back(), "CCODICE (QLineEdit)");
  newChain.pop_back();
  EXPECT_EQ(newChain, storedChain);
  // The attachments' buttons out of the chain still answer their keys.
  for (const char* name : {"ALALLE", "OPALLE"}) {
    EXPECT_TRUE(fresh->findChild<QPushButton*>(name)->toolTip().startsWith("F")) << name;
  }
}

// The notes are shown when an item is opened, and a save that changed
// another field leaves them as they were.
TEST_F(ItemWindowTest, CardShowsTheNotesAndKeepsThemOnSave) {
  const uint32_t recno = AddItem(Code("1"), "I", "ALFA");
  {
    ITEMS t;
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    t.NOTE("fragile; \"non capovolgere\"");
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  ITEM list({});
  list.show();
  list.Table().GoTop();
  list.Button("MODIFICA")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  auto* notes = card->findChild<QPlainTextEdit*>("CNOTE");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->toPlainText(), "fragile; \"non capovolgere\"");
  card->Edit("CDESCRIZ")->setText("ALFA NUOVA");
  card->Button("SALVA")->click();
  ITEMS stored({}, true, true);
  stored.GoTo(recno);
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "ALFA NUOVA");
  EXPECT_EQ(rt::RTrim(stored.NOTE()), "fragile; \"non capovolgere\"");
}

// With whole quantities the minimum stock takes no decimals, and a stored
// fractional minimum, shown rounded, is not rewritten rounded by a save
// that did not touch it.
TEST_F(ItemWindowTest, MinimumStockIsNeitherTypedNorRewrittenRounded) {
  shell::Glob().settings.quantityDecimals = 0;
  const uint32_t recno = AddItem(Code("1"), "I", "ALFA");
  {
    ITEMS t;
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    t.GIACENZA_M(5.5);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  ITEM list({});
  list.show();
  list.Table().GoTop();
  list.Button("MODIFICA")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  card->Edit("CDESCRIZ")->setText("ALFA NUOVA");
  card->Button("SALVA")->click();
  {
    ITEMS stored({}, true, true);
    stored.GoTo(recno);
    EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "ALFA NUOVA");
    EXPECT_DOUBLE_EQ(stored.GIACENZA_M(), 5.5);
  }
  QLineEdit* minimum = card->Edit("CGIACENZA_MIN");
  minimum->clear();
  QTest::keyClicks(minimum, "7,5");
  EXPECT_EQ(minimum->text(), "75");
  card->Button("SALVA")->click();
  ITEMS stored({}, true, true);
  stored.GoTo(recno);
  EXPECT_DOUBLE_EQ(stored.GIACENZA_M(), 75);
}

// The stock column shows the quantity decimals the settings give.
TEST_F(ItemWindowTest, TheStockShowsTheQuantityDecimalsOfTheSettings) {
  const uint32_t recno = AddItem(Code("1"), "I", "ALFA");
  {
    ITEMS t;
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    t.GIACENZA(1234.5);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  for (const auto& [decimals, shown] : {std::pair{0, "1235"}, std::pair{2, "1234,50"}, std::pair{3, "1234,500"}}) {
    shell::Glob().settings.quantityDecimals = decimals;
    ITEM list({});
    const QAbstractItemModel* model = list.Browser()->model();
    const int stock = 5;  // after code, supplier's code, model, description and unit
    EXPECT_EQ(model->index(0, stock).data().toString().trimmed().remove('.'), shown) << decimals;
  }
}

// Leaving the card with Esc is not leaving the code field: no check runs
// and no message pops up over the list once the card is gone.
TEST_F(ItemWindowTest, EscapeFromTheCodeFieldChecksNothing) {
  AddItem(Code("1"), "I", "ALFA");
  ITEM list({});
  list.show();
  list.Button("NUOVO")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card));
  QLineEdit* code = card->Edit("CCODICE");
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());
}

TEST_F(ItemWindowTest, PickerHandsTheChosenItemAndClosesWhenTaken) {
  AddItem(Code("7"), "I", "VITE");
  Receiver receiver;
  receiver.accept = false;
  ItemListOpening opening;
  opening.receiver = &receiver;
  opening.side = "V";
  opening.marker = "D";
  ITEM list(opening);
  list.show();
  EXPECT_EQ(Columns(list), 12);
  EXPECT_EQ(list.Button("COPY"), nullptr);
  EXPECT_EQ(list.Button("ELISEL")->toolTip(), "F7 - Seleziona");
  list.Button("ELISEL")->click();
  ASSERT_EQ(receiver.codes, std::vector<std::string>{"7"});
  EXPECT_TRUE(list.isVisible());  // refused: the list stays
  receiver.accept = true;
  list.Button("MODIFICA")->click();
  ASSERT_EQ(receiver.rows.size(), 2u);
  EXPECT_TRUE(receiver.rows[1].extendedDescription);
  EXPECT_EQ(receiver.rows[1].quantity, 1);
  EXPECT_FALSE(list.isVisible());
}

// Return and a double click on the list choose, as the select button does;
// outside a picker a double click opens the card and chooses nothing.
TEST_F(ItemWindowTest, PickerChoosesOnReturnAndDoubleClick) {
  AddItem(Code("7"), "I", "VITE");
  AddItem(Code("8"), "I", "DADO");
  for (const bool doubleClick : {false, true}) {
    Receiver receiver;
    ItemListOpening opening;
    opening.receiver = &receiver;
    opening.side = "V";
    opening.marker = "D";
    ITEM list(opening);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.Browser()->setFocus();
    QTest::keyClick(list.Browser(), Qt::Key_Down);
    const std::string expected = rt::AllTrim(list.Table().CODICE());
    if (doubleClick) {
      const QModelIndex at = list.Browser()->currentIndex();
      QTest::mouseDClick(list.Browser()->viewport(), Qt::LeftButton, {}, list.Browser()->visualRect(at).center());
    } else {
      QTest::keyClick(list.Browser(), Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.codes.empty(); }, 20000)) << doubleClick;
    EXPECT_EQ(receiver.codes, std::vector<std::string>{expected});
    EXPECT_FALSE(receiver.rows[0].extendedDescription);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }, 20000));
  }
}

TEST_F(ItemWindowTest, PickerColumnsFollowRightsAndMarker) {
  Receiver receiver;
  const struct {
    const char* rights;
    const char* marker;
    int columns;
  } cases[] = {{"M", "D", 12}, {"V", "D", 10}, {"A", "D", 9}, {"M", "aa", 10}, {"A", "aa", 7}};
  for (const auto& c : cases) {
    shell::Glob().rightsLetter = c.rights;
    ItemListOpening opening;
    opening.receiver = &receiver;
    opening.marker = c.marker;
    ITEM list(opening);
    EXPECT_EQ(Columns(list), c.columns) << c.rights << " " << c.marker;
  }
}

TEST_F(ItemWindowTest, AllKindsTabHasNoNewAndSearchesByDescription) {
  AddItem(Code("1"), "P", "MONTAGGIO");
  AddItem(Code("2"), "I", "VITE");
  ITEM list({});
  list.show();
  list.Tabs()->setCurrentIndex(list.Tabs()->count() - 1);
  EXPECT_FALSE(list.ButtonEnabled("NUOVO"));
  EXPECT_FALSE(list.findChild<QLineEdit*>("CMOD")->isEnabled());
  QTest::keyClicks(list.findChild<QLineEdit*>("CDESCRIZ"), "mon");
  EXPECT_EQ(rt::RTrim(list.Table().DESCRIZ()), "MONTAGGIO");
}

TEST_F(ItemWindowTest, RawMaterialCardInManufacturingMode) {
  shell::Glob().settings.produzione = true;
  const uint32_t recno = AddItem(Code("1"), "I", "FILO RAME", 2);
  {
    ITEMS t;
    t.GoTo(recno);
    ASSERT_TRUE(t.RLock());
    t.UNITA("KG");
    t.UNITA2("G");
    t.UCONV(1000);
    t.COSTO_ULT(10);
    t.LISTINO1(12);
    t.Commit();
    t.Unlock();
  }
  ITEM list({});
  list.show();
  EXPECT_EQ(list.Tabs()->tabText(0), "Materie Prime");
  list.Table().GoTo(recno);
  list.Button("MODIFICA")->click();
  auto* card = list.findChild<ITEMFORMI*>();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->windowTitle(), "Materia prima [1] FILO RAME");
  EXPECT_FALSE(card->Amount("CUCONV")->isEnabled());  // the item has stock
  card->Radio("RB_U2")->click();
  EXPECT_EQ(card->Edit("CGIACENZA")->text(), "2000,000");
  // A price typed in the derived unit is stored in the main unit.
  card->Amount("CLISTINO1")->SetValue(rt::Value(0.015));
  card->Button("SALVA")->click();
  ITEMS stored({}, true, true);
  stored.GoTo(recno);
  EXPECT_DOUBLE_EQ(stored.LISTINO1(), 15);
  EXPECT_EQ(stored.UCONV(), 1000);
  EXPECT_EQ(stored.COSTO_ULT(), 10);
}

TEST_F(ItemWindowTest, PerSiteStockFromTheCard) {
  struct MainSite {
    MainSite() { shell::Glob().settings.sedeP = "SEDE CENTRALE"; }
    ~MainSite() { shell::Glob().settings.sedeP.clear(); }
  } named;
  const uint32_t recno = AddItem(Code("1"), "I", "VITE", 9);
  AddItem(Code("2"), "I", "DADO", 3);
  {
    auto t = data::OpenTable("QTASEDE");
    for (const auto& [site, qta] : {std::pair{"SEDE NORD", 4.0}, {"SEDE SUD", 2.0}, {"", 3.0}}) {
      ASSERT_TRUE(t->Append());
      t->PutText("CODICE", Code("1"));
      t->PutText("SEDE", site);
      t->PutNum("QTA", qta);
      t->Commit();
      t->Unlock();
    }
  }
  ITEM list({});
  list.show();
  list.Table().GoTo(recno);
  list.Button("MODIFICA")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->Button("SEDI")->isEnabled());
  card->Button("SEDI")->click();
  auto* sites = card->findChild<ITEMSEDE*>();
  ASSERT_NE(sites, nullptr);
  EXPECT_EQ(sites->windowTitle(), "Ubicazione [1] VITE");
  ASSERT_EQ(sites->Browser()->model()->rowCount(), 3);
  // The main site's row under the name the preferences give it.
  QStringList shown;
  for (int r = 0; r < 3; ++r) shown << sites->Browser()->model()->index(r, 0).data().toString().trimmed();
  EXPECT_TRUE(shown.contains("SEDE CENTRALE")) << shown.join("|").toStdString();
  EXPECT_EQ(sites->Total()->text(), "9");  // the item's stock, never the rows' sum
  // An item whose stock is all in the main site: the warning, no window.
  EXPECT_EQ(OpenItemSites(&list, Code("2"), "DADO", 3), nullptr);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non ci sono giacenze nei magazzini secondari !"});
}

// "Articoli di cui è componente" lists the products whose bill uses the raw
// material, and F3 opens the bill of the one the list stands on; an item in
// no bill gets a message and no list.
TEST_F(ItemWindowTest, TheProductsThatUseARawMaterial) {
  shell::Glob().settings.produzione = true;
  data::testsupport::MakeTables(folders_, {"DIST"});
  const uint32_t recno = AddItem(Code("1"), "I", "FILO RAME", 2);
  AddItem(Code("2"), "I", "DADO", 3);
  AddItem(Code("10"), "P", "MOTORE", 0);
  AddItem(Code("11"), "P", "POMPA", 0);
  {
    auto t = data::OpenTable("DIST");
    for (const auto& [product, component] : {std::pair{"10", "1"}, {"11", "9"}, {"11", "1"}}) {
      ASSERT_TRUE(t->Append());
      t->PutText("CODICE", Code(product));
      t->PutText("COMPON", Code(component));
      t->PutNum("QTA", 2);
      ASSERT_TRUE(t->Commit());
      t->Unlock();
    }
  }
  std::vector<std::string> opened;
  SetBomHooks({{}, [&](QWidget*, const std::string& code, const std::string& descr,
                       std::function<void(const BomFigures&)>) { opened.push_back(rt::AllTrim(code) + " " + descr); }});
  ITEM list({});
  list.show();
  list.Table().GoTo(recno);
  list.Button("MODIFICA")->click();
  auto* card = list.findChild<ITEMFORMI*>();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->Button("VITEMPA")->isEnabled());
  card->Button("VITEMPA")->click();
  auto* uses = card->findChild<ITEMCOMP*>();
  ASSERT_NE(uses, nullptr);
  EXPECT_EQ(uses->windowTitle(), "Articoli di cui è componente [1] FILO RAME");
  ASSERT_EQ(uses->Browser()->model()->rowCount(), 2);
  EXPECT_EQ(uses->Browser()->model()->index(1, 1).data().toString(), "POMPA");
  uses->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(uses));
  uses->Browser()->setFocus();
  QTest::keyClick(uses->Browser(), Qt::Key_Down);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return uses->ButtonEnabled("MODIFICA"); }, "the bill button enabled"));
  QTest::keyClick(uses->Browser(), Qt::Key_F3);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !opened.empty(); }, "the bill opened"));
  EXPECT_EQ(opened, std::vector<std::string>{"11 POMPA"});

  EXPECT_EQ(OpenItemComponentOf(&list, Code("2"), "DADO"), nullptr);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"L'articolo non è componente di nessuna distinta base !"});
  SetBomHooks({});
}

// A new card's Tab order is the same whatever happens around it: the card
// losing the keys to another window while the description is typed (a box,
// the list behind, the window manager) leaves nothing; the first Tab out of
// the description then opens the card and goes to the extended
// description, the next to the model.
TEST_F(ItemWindowTest, TheTabsOfANewCardGoTheSameWayWhenTheCardLosesTheKeysMeanwhile) {
  for (const bool away : {false, true}) {
    SCOPED_TRACE(away ? "keys taken away meanwhile" : "straight on");
    ITEM list({});
    list.show();
    list.Button("NUOVO")->click();
    ITEMFORMG* card = Card(list);
    ASSERT_NE(card, nullptr);
    DescribeAndTabTwice(card, card->Edit("CDESCRIZ"), "vite m6", away);
    card->close();
  }
}

// Return in any field saves the card: a new item without its VAT code is
// stored only when the clerk says so (No is the default), the focus then
// on the VAT box; chosen there, the next Return stores it with its code.
TEST_F(ItemWindowTest, ANewItemWithoutAVatCodeIsStoredOnlyWhenTheClerkSaysSo) {
  {
    auto iva = data::OpenTable("IVA");
    ASSERT_TRUE(iva->Append() && iva->PutText("COD_IVA", "22") && iva->PutNum("ALIQUOTA", 22) &&
                iva->PutText("DESCRIZ", "IVA 22 %") && iva->Commit());
    iva->Unlock();
  }
  ITEM list({});
  list.show();
  list.Button("NUOVO")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  QPointer<ITEMFORMG> open(card);
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card));
  card->Edit("CDESCRIZ")->setFocus();
  QTest::keyClicks(card->Edit("CDESCRIZ"), "vite m6");
  QTest::keyClick(card->Edit("CDESCRIZ"), Qt::Key_Tab);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), card->Edit("CMOD"));
  ReturnAnsweredNoStoresNothing();
  ASSERT_TRUE(open);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), card->Box("CCBIVA"));
  card->Box("CCBIVA")->setCurrentText("IVA 22 %");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ITEMS({}, true, true).CountLive() == 1u; }, "the item stored"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), 1u);
  ITEMS stored({}, true, true);
  stored.GoTop();
  EXPECT_EQ(rt::AllTrim(stored.COD_IVA()), "22");
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "VITE M6");
}

// "IVA 22" typed into the closed VAT box of a new card, then Return: the
// space searches on, nothing opens the list, and the item is stored with
// the code typed, read back from disk.
TEST_F(ItemWindowTest, AVatCodeTypedWithASpaceIntoTheClosedBoxIsTheOneStored) {
  ui::InstallComboPopupKeys();
  {
    auto iva = data::OpenTable("IVA");
    for (const char* code : {"10", "22"}) {
      ASSERT_TRUE(iva->Append() && iva->PutText("COD_IVA", code) && iva->PutNum("ALIQUOTA", std::stod(code)) &&
                  iva->PutText("DESCRIZ", std::string("IVA ") + code + " %") && iva->Commit());
      iva->Unlock();
    }
  }
  ITEM list({});
  list.show();
  list.Button("NUOVO")->click();
  ITEMFORMG* card = Card(list);
  ASSERT_NE(card, nullptr);
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card));
  card->Edit("CDESCRIZ")->setFocus();
  QTest::keyClicks(card->Edit("CDESCRIZ"), "vite m6");
  QTest::keyClick(card->Edit("CDESCRIZ"), Qt::Key_Tab);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QComboBox* vat = card->Box("CCBIVA");
  vat->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(vat, "IVA 22");
  EXPECT_FALSE(vat->view()->isVisible()) << "the space opened the list";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ITEMS({}, true, true).CountLive() == 1u; }, "the item stored"));
  ITEMS stored({}, true, true);
  stored.GoTop();
  EXPECT_EQ(rt::AllTrim(stored.COD_IVA()), "22");
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Question).empty());
}

// The raw-material card of the manufacturing mode stores a new item as the
// general card does. Its Tabs go the same way whether or not the card lost
// the keys to another window while the description was typed; Return in
// any field saves it, and a new item without its VAT code is stored only
// when the clerk says so (No the default), the focus then on the VAT box;
// chosen there, the next Return stores it with its code.
TEST_F(ItemWindowTest, ANewRawMaterialTabsTheSameWayAndGoesWithoutAVatCodeOnlyWhenTheClerkSaysSo) {
  shell::Glob().settings.produzione = true;
  {
    auto iva = data::OpenTable("IVA");
    ASSERT_TRUE(iva->Append() && iva->PutText("COD_IVA", "22") && iva->PutNum("ALIQUOTA", 22) &&
                iva->PutText("DESCRIZ", "IVA 22 %") && iva->Commit());
    iva->Unlock();
  }
  ITEM list({});
  list.show();
  const auto newCard = [&list] {
    list.Button("NUOVO")->click();
    return list.findChild<ITEMFORMI*>();
  };
  for (const bool away : {false, true}) {
    SCOPED_TRACE(away ? "keys taken away meanwhile" : "straight on");
    ITEMFORMI* card = newCard();
    ASSERT_NE(card, nullptr);
    DescribeAndTabTwice(card, card->Edit("CDESCRIZ"), "filo rame", away);
    delete card;
  }

  QPointer<ITEMFORMI> card(newCard());
  ASSERT_TRUE(card);
  DescribeAndTabTwice(card, card->Edit("CDESCRIZ"), "filo rame", false);
  ASSERT_EQ(QApplication::focusWidget(), card->Edit("CMOD"));
  ReturnAnsweredNoStoresNothing();
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isVisible());
  auto* vat = card->findChild<QComboBox*>("CCBIVA");
  EXPECT_EQ(QApplication::focusWidget(), vat);
  vat->setCurrentText("IVA 22 %");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitFor([] { return ITEMS({}, true, true).CountLive() == 1u; }, "the item stored"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), 1u);
  ITEMS stored({}, true, true);
  stored.GoTop();
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "FILO RAME");
  EXPECT_EQ(rt::AllTrim(stored.COD_IVA()), "22");
  EXPECT_DOUBLE_EQ(stored.ALI_IVA(), 22);
}

}  // namespace
}  // namespace items
