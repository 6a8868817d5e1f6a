#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "base/demoday.h"
#include "data/datatable.h"
#include "plant/extcom.h"
#include "plant/upcomm.h"
#include "platform/gui/data_browser.h"
#include "production/commdett_parts.h"
#include "production/commdett_steps.h"
#include "production/commmain.h"
#include "production/core/bom_test_support.h"
#include "production/esplosotv.h"
#include "records/window/rigaext.h"
#include "ui/alt_keys.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

// Product P, whose bill holds material M (3 at 2.00), material N (1 at
// 5.00) and the time-based step T (2 standard hours an hour, one hour).
class CommdettTabsTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    MakeYear({"COMMESSE", "COMMVO", "EXTCOM", "NPRO", "MOVIDOC", "STATIN", "ANAGRAFI", "IVA"});
    MakeCounters(10);
    shell::Glob().workingYear = std::to_string(shell::DEMODAY().Year());
    Item("P", "B");
    Item("M", "I", 0, 0, 2);
    Item("N", "I", 0, 0, 5);
    Item("T", "P", 0, 0, 0, true, 2);
    plant::DIST_V bill;
    for (const char* code : {"M", "N", "T"}) ASSERT_TRUE(Add(bill, "P", 0, code).changed) << code;
    ASSERT_TRUE(SetNodeQuantity(bill, "P", NodeId(1), 3).changed);
    register_ = std::make_unique<COMMMAIN>();
  }

  // A new job order saved by its first tab change.
  std::unique_ptr<COMMDETT> NewJob() {
    auto w = std::make_unique<COMMDETT>(register_.get(), register_->Table(), 0);
    w->findChild<QLineEdit*>("CDESCRIZ")->setText("BANCHI DA LAVORO");
    w->findChild<QComboBox*>("CCBNOME")->setCurrentText(kInternalCustomer);
    w->Tabs()->setCurrentWidget(w->Summary());
    EXPECT_NE(w->Record(), 0u);
    w->Tabs()->setCurrentIndex(0);
    return w;
  }

  // Whether F2 pressed in `at` opens the row editor (left at once).
  static bool F2OpensAnEditor(QWidget* at) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* editor = qobject_cast<COMMCOMP*>(QApplication::activeModalWidget())) {
        seen = true;
        editor->ABBANDONA();
      }
    });
    poll.start(10);
    QTest::keyClick(at, Qt::Key_F2);
    return QTest::qWaitFor([&] { return seen; }, 20000);
  }

  // A composition row typed into the editor that AGGIUNGI opens.
  void AddRow(COMMDETT& w, const char* comp, const char* voce, const char* qta, const char* costo) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<COMMCOMP*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      seen = true;
      editor->findChild<QLineEdit*>("CCOMP")->setText(comp);
      editor->findChild<QLineEdit*>("CVOCE")->setText(voce);
      editor->findChild<QLineEdit*>("CUN")->setText("PZ");
      editor->findChild<QLineEdit*>("CQTA")->setText(qta);
      editor->findChild<QLineEdit*>("CCOSTO")->setText(costo);
      editor->SALVA();
    });
    w.AGGIUNGI();
    EXPECT_TRUE(seen);
  }

  // The cells of a browser, row by row, columns joined by "|".
  static std::vector<std::string> Cells(gui::DataBrowser* b) {
    std::vector<std::string> out;
    QAbstractItemModel* m = b->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      std::string line;
      for (int c = 0; c < m->columnCount(); ++c) {
        line += (c ? "|" : "") + m->index(r, c).data().toString().trimmed().toStdString();
      }
      out.push_back(line);
    }
    return out;
  }

  std::unique_ptr<COMMMAIN> register_;
};

// Must-show: a job order with two composition rows, one a product with a
// bill; the parts come into the tree and the summary with the standard
// figures worked out by hand, the effective ones follow what is charged.
TEST_F(CommdettTabsTest, ARowOfAProductBringsItsPartsIntoTheSummary) {
  auto w = NewJob();
  const std::string job = w->CCODICE();
  AddRow(*w, "1", "BANCO", "2", "500");
  AddRow(*w, "2", "MONTAGGIO", "1", "80");
  EXPECT_EQ(w->findChild<QLineEdit*>("CIMPORTO")->text(), "1080,00");
  EXPECT_EQ(Cells(w->Rows()).back(), "2|MONTAGGIO|80,00|0,00|PZ|1|80,00|1");
  // On "Particolari" the rows are the top of the tree; the product goes
  // under row 1 and brings its bill, scaled by the row's 2.
  w->Tabs()->setCurrentWidget(w->Parts());
  QTreeWidget* tree = w->Parts()->Pane()->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString().substr(0, 17), "1 |=====> BANCO [");
  tree->setCurrentItem(tree->topLevelItem(0));
  {
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR("P", 20))));
    w->Parts()->Pane()->SALVARIGA(it, {});
  }
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 3);
  EXPECT_TRUE(tree->topLevelItem(0)->child(0)->isExpanded());
  // By hand: M 2 x 3 = 6 at 2.00 = 12.00; N 2 x 1 = 2 at 5.00 = 10.00;
  // T 2 x 2 standard hours = 4 at the hour's 30.00 = 120.00; total 142.00.
  w->Tabs()->setCurrentWidget(w->Summary());
  EXPECT_EQ(Cells(w->Summary()->Browser()),
            (std::vector<std::string>{"M|DESCR M|PZ|6,000|0,000|12,00|0,00", "N|DESCR N|PZ|2,000|0,000|10,00|0,00",
                                      "T|DESCR T|PZ|4,000|0,000|120,00|0,00"}));
  EXPECT_EQ(w->Summary()->T_STAND()->text(), "142,00");
  EXPECT_EQ(w->Summary()->T_EFF()->text(), "0,00");
  // Charged: a load of 10 M for 25.00, an internal unload of 4 of them
  // (10.00 back), 3 hours of T for 90.00. Effective: M 6 for 15.00, T 3 for
  // 90.00, total 105.00.
  ASSERT_EQ(plant::UPCOMM("A", "D", job, "I", "M", "DESCR M", "PZ", 10, 25), plant::UpcommResult::kBooked);
  ASSERT_EQ(plant::UPCOMM("I", "C", job, "I", "M", "DESCR M", "PZ", 4, 10), plant::UpcommResult::kBooked);
  ASSERT_EQ(plant::UPCOMM("A", "", job, "P", "T", "DESCR T", "H", 3, 90), plant::UpcommResult::kBooked);
  w->Tabs()->setCurrentIndex(0);
  w->Tabs()->setCurrentWidget(w->Summary());
  EXPECT_EQ(Cells(w->Summary()->Browser()),
            (std::vector<std::string>{"M|DESCR M|PZ|6,000|6,000|12,00|15,00", "N|DESCR N|PZ|2,000|0,000|10,00|0,00",
                                      "T|DESCR T|PZ|4,000|3,000|120,00|90,00"}));
  EXPECT_EQ(w->Summary()->T_STAND()->text(), "142,00");
  EXPECT_EQ(w->Summary()->T_EFF()->text(), "105,00");
  // The step of the copied bill, on "Lavorazioni" and in the estimated hours.
  w->Tabs()->setCurrentWidget(w->Steps());
  EXPECT_EQ(Cells(w->Steps()->Browser()), (std::vector<std::string>{"1|T|DESCR T|PRODOTTO P|PZ|4,000|2:00"}));
  EXPECT_EQ(w->Steps()->SL_TOTORE()->text(), "4,00");
  EXPECT_EQ(w->Steps()->SL_TOTTMP()->text(), "2:00");
  EXPECT_EQ(w->findChild<QLineEdit*>("COREP")->text(), "4,000");
  // Row 1 removed: its node, the product and the parts it brought go; what
  // was charged stays on the job order's effective side.
  w->Tabs()->setCurrentIndex(0);
  w->Rows()->setFocus();
  w->Rows()->selectRow(0);
  sink_.AnswerNext(true);
  w->RIMUOVI();
  w->Tabs()->setCurrentWidget(w->Summary());
  EXPECT_EQ(Cells(w->Summary()->Browser()),
            (std::vector<std::string>{"M|DESCR M|PZ|0,000|6,000|0,00|15,00", "T|DESCR T|PZ|0,000|3,000|0,00|90,00"}));
  EXPECT_EQ(w->findChild<QLineEdit*>("CIMPORTO")->text(), "80,00");
}


// The header's attachments wait for the job order's number; the steps move
// in their order; the extended description of a row is edited only while
// its row is held here.
TEST_F(CommdettTabsTest, AttachmentsStepsAndExtendedDescription) {
  Item("U", "P", 0, 0, 0, false, 1, "        0:30");
  auto fresh = std::make_unique<COMMDETT>(register_.get(), register_->Table(), 0);
  EXPECT_FALSE(fresh->findChild<QPushButton*>("ALALLE")->isEnabled());
  fresh.reset();
  auto w = NewJob();
  EXPECT_TRUE(w->findChild<QPushButton*>("ALALLE")->isEnabled());
  AddRow(*w, "1", "BANCO", "1", "500");
  w->Tabs()->setCurrentWidget(w->Parts());
  QTreeWidget* tree = w->Parts()->Pane()->Tree();
  for (const char* code : {"T", "U"}) {
    tree->setCurrentItem(tree->topLevelItem(0));
    items::ITEMS it({}, true, true);
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(code, 20))));
    w->Parts()->Pane()->SALVARIGA(it, {});
  }
  // The extra button collapses the tree, then offers to expand it again.
  ASSERT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_EQ(w->Button("EXPEPART")->toolTip(), "F8 - Comprime tutti i componenti");
  w->EXPEPART();
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
  EXPECT_EQ(w->Button("EXPEPART")->toolTip(), "F8 - Espande tutti i componenti");
  w->Tabs()->setCurrentWidget(w->Steps());
  gui::DataBrowser* steps = w->Steps()->Browser();
  EXPECT_EQ(Cells(steps), (std::vector<std::string>{"1|T|DESCR T|BANCO|PZ|2,000|1:00", "2|U|DESCR U|BANCO|PZ|1,000|0:30"}));
  steps->setFocus();
  steps->selectRow(0);
  w->Steps()->FASEGIU();
  EXPECT_EQ(Cells(steps), (std::vector<std::string>{"1|U|DESCR U|BANCO|PZ|1,000|0:30", "2|T|DESCR T|BANCO|PZ|2,000|1:00"}));
  EXPECT_EQ(steps->currentIndex().row(), 1);  // the moved step stays selected
  w->Steps()->FASEGIU();                       // the last one goes nowhere
  EXPECT_EQ(Cells(steps)[1].substr(0, 3), "2|T");
  EXPECT_EQ(w->Steps()->SL_TOTORE()->text(), "3,00");
  EXPECT_EQ(w->Steps()->SL_TOTTMP()->text(), "1:30");
  // Extended description: refused while the row is held elsewhere.
  w->Tabs()->setCurrentIndex(0);
  plant::COMMVO held;
  held.GoTop();
  ASSERT_TRUE(held.RLock());
  w->EXPEPART();  // opens nothing
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  held.Unlock();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<documents::RIGAEXT*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    seen = true;
    d->findChild<QPlainTextEdit*>("CEXTEND")->setPlainText("PIANO IN FAGGIO");
    d->SALVA();
  });
  w->EXPEPART();
  EXPECT_TRUE(seen) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  plant::EXTCOM ext({}, true, true);
  ext.GoTop();
  ASSERT_FALSE(ext.Eof());
  held.GoTop();
  EXPECT_EQ(ext.NRIGA(), held.NEXTRIG());
  EXPECT_EQ(rt::RTrim(ext.DEXT()), "PIANO IN FAGGIO");
}


// The toolbar's keys reach their buttons: F2 opens the row editor (it was
// held twice, by the bar and by a shortcut of its own, and so did nothing).
TEST_F(CommdettTabsTest, F2OpensTheRowEditor) {
  auto w = NewJob();
  EXPECT_EQ(w->Button("AGGIUNGI")->toolTip(), "F2 - Nuovo componente");
  EXPECT_EQ(w->Button("EXPEPART")->toolTip(), "F8 - Descrizione estesa");
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  EXPECT_TRUE(F2OpensAnEditor(w->findChild<QLineEdit*>("CDESCRIZ")));
}


// Alt+M from the job order window opens the main window's menu; Esc there
// gives the keys back to the job order, whose F2 then opens the row editor.
TEST_F(CommdettTabsTest, EscFromTheMainMenuGivesTheKeysBackToTheJobOrder) {
  ui::InstallAltLetterKeys();
  QMainWindow main;
  QMenu* stock = main.menuBar()->addMenu("&Magazzino");
  stock->addAction("Articoli");
  main.show();
  auto w = NewJob();
  w->setModal(false);  // as the register opens it
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  auto* descr = w->findChild<QLineEdit*>("CDESCRIZ");
  descr->setFocus(Qt::TabFocusReason);
  QTest::keyClick(descr, Qt::Key_M, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([stock] { return stock->isVisible(); }, 20000));
  QTest::keyClick(stock, Qt::Key_Escape);
  // The menu closed: a desktop's window manager hands the activation back
  // to the main window; the offscreen platform does not.
  main.activateWindow();
  QApplication::setActiveWindow(&main);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QApplication::activeWindow() == w.get() && QApplication::focusWidget() == descr; }, 20000));
  EXPECT_TRUE(F2OpensAnEditor(QApplication::focusWidget()));
}

// A new row takes the customer's discount and VAT code; an existing row
// shows its own, with its attachments filed under its key.
TEST_F(CommdettTabsTest, TheRowEditorStartsFromTheCustomersConditions) {
  {
    auto vat = data::OpenTable("IVA");
    ASSERT_TRUE(vat->Append());
    vat->PutText("COD_IVA", "22");
    vat->PutText("DESCRIZ", "IVA 22%");
    vat->PutNum("ALIQUOTA", 22);
    ASSERT_TRUE(vat->Commit());
    vat->Unlock();
    auto subjects = data::OpenTable("ANAGRAFI");
    ASSERT_TRUE(subjects->Append());
    subjects->PutText("NOME", "ROSSI");
    subjects->PutNum("SCONTO", 2.5);
    subjects->PutText("COD_IVA", "22");
    ASSERT_TRUE(subjects->Commit());
    subjects->Unlock();
  }
  plant::COMMVO rows;
  COMMCOMP fresh(nullptr, rows, "26         7", 0, "ROSSI");
  EXPECT_EQ(fresh.findChild<QLineEdit*>("CSCONTO")->text(), "2,50");
  EXPECT_EQ(fresh.findChild<QComboBox*>("CCBIVA")->currentText(), "IVA 22%");
  EXPECT_FALSE(fresh.findChild<QPushButton*>("ALALLE")->isEnabled());
  COMMCOMP internal(nullptr, rows, "26         7", 0, kInternalCustomer);
  EXPECT_EQ(internal.findChild<QLineEdit*>("CSCONTO")->text(), "");
  EXPECT_TRUE(sink_.Entries().empty());  // no VAT warning for an internal job order
}

}  // namespace
}  // namespace production
