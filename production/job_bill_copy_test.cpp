// A product whose bill was built top-down, taken into a new job order as the
// clerk does it, by keys: from the job list to the composition row, the
// parts tab and the item picker's products. The copy brings the sub-product
// as the product's bill holds it, empty: the clerk is told there, and once
// the sub-product is added again the plan and the orders it compiles count
// every part of the bill.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "documents/form/form_test_support.h"
#include "documents/lines/giormag.h"
#include "documents/lists/compilaord.h"
#include "plant/commpa.h"
#include "plant/dist_v.h"
#include "platform/gui/data_browser.h"
#include "platform/testing/wait_for.h"
#include "production/commdett_loads.h"
#include "production/commdett_parts.h"
#include "production/commmain.h"
#include "production/core/bom_nodes.h"
#include "production/core/node_id.h"
#include "production/esplosotv.h"
#include "production/item_pick_test_support.h"

namespace production {
namespace {

using documents::form::testsupport::Code;
using documents::testsupport::N;
using documents::testsupport::T;
using Event = rt::RecordingSink::Event;
using Parts = std::map<std::string, double>;

// Bracket 3001 (STAFFA): sheet 3005 (1 at 20,50), washer 3003 (3 at 5,00)
// and plate 3002 (1), put in before the plate had a bill. The plate's bill,
// made afterwards: bought part 3004 (1 at 30,00) and washer 3003 (1).
// Five brackets: 5 sheets, 20 washers, 5 bought parts, 352,50.
class JobBillCopyTest : public documents::form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMESSE", "COMMVO", "COMMPA", "COMMPA_V", "EXTCOM", "STATIN", "STDETT",
                                             "DIST", "DIST_V", "MACCOP", "MACCUT", "CODMERC"});
    shell::Glob().settings.produzione = true;
    Part("3001", "B", "STAFFA", 0);
    Part("3002", "B", "PIASTRA", 0);
    Part("3003", "I", "ROSETTA", 5);
    Part("3004", "I", "SUPPORTO", 30);
    Part("3005", "I", "LAMIERA", 20.5);
    plant::DIST_V bill;
    for (const auto& [product, part] : {std::pair{"3001", "3005"}, {"3001", "3003"}, {"3001", "3002"},
                                        {"3002", "3004"}, {"3002", "3003"}}) {
      items::ITEMS it({}, true, true);
      it.SetOrder("CODICE");
      ASSERT_TRUE(it.Seek(db::Value(RootCode(Code(part))))) << part;
      ASSERT_TRUE(AddNode(bill, {Code(product), "", ""}, it).changed) << product << " " << part;
    }
    ASSERT_TRUE(SetNodeQuantity(bill, Code("3001"), NodeId(2), 3).changed);
  }

  static void Part(const std::string& digits, const char* kind, const char* descr, double cost) {
    Add("ITEMS", {{"CODICE", T(Code(digits))}, {"DESCRIZ", T(descr)}, {"TIPO", T(kind)}, {"UNITA", T("PZ")},
                  {"COSTO_ULT", N(cost)}, {"COD_IVA", T("22")}, {"ALI_IVA", N(22)}});
  }

  // `key` pressed in the widget that has the keys in `window`.
  static void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = {}) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at != nullptr && window->isAncestorOf(at) ? at : window, static_cast<Qt::Key>(key), modifiers);
  }

  // F2 in the job order's parts tab, then the item whose description is
  // `descr` chosen on the picker's "Prodotti" by Return.
  static void PickProduct(COMMDETT& job, const char* descr) {
    testsupport::PickItem(job, "Prodotti", descr, [&] { Press(&job, Qt::Key_F2); });
  }

  // Home, then Down in the parts tree until the node of `digits` is current.
  static void GoToNode(QTreeWidget* tree, const std::string& digits) {
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Home);
    const QString label = QString::fromStdString("(" + digits + ")");
    for (int i = 0; i < 20 && !(tree->currentItem() && tree->currentItem()->text(0).startsWith(label)); ++i) {
      QTest::keyClick(tree, Qt::Key_Down);
    }
    std::string shown;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) shown += "\n" + (*it)->text(0).toStdString();
    ASSERT_TRUE(tree->currentItem() && tree->currentItem()->text(0).startsWith(label)) << digits << shown;
  }

  static std::string Shown(COMMDETT& job) {
    QTabWidget* tabs = job.Tabs();
    std::string where = tabs->tabText(tabs->currentIndex()).toStdString();
    if (auto* inner = tabs->currentWidget()->findChild<QTabWidget*>("TCCOMCS"))
      where += "/" + inner->tabText(inner->currentIndex()).toStdString();
    return where;
  }
  // Ctrl+Tab until the job order shows `tab`.
  static void GoToTab(COMMDETT& job, const std::string& tab) {
    job.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&job));
    for (int i = 0; i < 12 && Shown(job) != tab; ++i) Press(&job, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(Shown(job), tab);
  }

  // The job order's plan as stored: part -> quantity.
  static Parts Plan(const std::string& job) {
    plant::COMMPA parts({}, true, true);
    Parts out;
    for (parts.GoTop(); !parts.Eof(); parts.Skip()) {
      if (rt::RTrim(parts.CODICE()) == rt::RTrim(job)) out[rt::AllTrim(parts.COMPON())] += rt::Round(parts.QTA(), 3);
    }
    return out;
  }
};

TEST_F(JobBillCopyTest, ABillBuiltTopDownIsToldWhereTheJobOrderTakesItAndPlannedWholeOnceTheSubProductIsAddedAgain) {
  QMdiArea area;
  area.resize(1200, 900);
  area.show();
  OpenCommmainWindow(&area);
  const QPointer<COMMMAIN> jobs = area.findChild<COMMMAIN*>();
  ASSERT_TRUE(jobs);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());

  // F2 on the job list: a new job order, its header typed.
  Press(jobs, Qt::Key_F2);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return jobs->findChildren<COMMDETT*>().size() == 1; }, "the new job order"));
  const QPointer<COMMDETT> job = jobs->findChildren<COMMDETT*>().front();
  job->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(job));
  QTest::keyClicks(job->findChild<QLineEdit*>("CDESCRIZ"), "STAFFE");
  auto* customer = job->findChild<QComboBox*>("CCBNOME");
  customer->setFocus();
  QTest::keyClicks(customer, "-");
  ASSERT_EQ(customer->currentText().toStdString(), kInternalCustomer);

  // F2 on "Composizione": the voce, 5 pieces; saving it stores the job order.
  bool typed = false;
  std::function<void()> voce = [&] {
    auto* editor = qobject_cast<COMMCOMP*>(QApplication::activeModalWidget());
    if (editor == nullptr || !editor->isActiveWindow()) {
      QTimer::singleShot(20, voce);
      return;
    }
    for (const auto& [field, text] : {std::pair{"CCOMP", "1"}, {"CVOCE", "STAFFE"}, {"CUN", "PZ"}, {"CQTA", "5"}}) {
      auto* edit = editor->findChild<QLineEdit*>(field);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, text);
    }
    QTest::keyClick(editor, Qt::Key_F5);
    typed = true;
  };
  job->Rows()->setFocus();
  QTimer::singleShot(0, voce);
  Press(job, Qt::Key_F2);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return typed && QApplication::activeModalWidget() == nullptr; },
                                      "the voce saved"));
  ASSERT_NE(job->Record(), 0u);
  const std::string nprot = job->CCODICE();
  ASSERT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;

  // "Particolari": the bracket under the voce. The plate comes with its
  // copy empty, and the clerk is told which part and how to count it.
  ASSERT_NO_FATAL_FAILURE(GoToTab(*job, "Particolari"));
  QTreeWidget* tree = job->Parts()->Pane()->Tree();
  tree->setFocus();
  ASSERT_NO_FATAL_FAILURE(PickProduct(*job, "STAFFA"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La distinta di 3001 (STAFFA) contiene 3002 (PIASTRA) senza tutti i componenti "
                                     "della sua distinta: quelli mancanti non saranno conteggiati.\rPer conteggiarli, "
                                     "eliminare 3002 e inserirlo di nuovo sotto 3001 con quantità 1."});
  EXPECT_EQ(Plan(nprot), (Parts{{"3003", 15}, {"3005", 5}}));
  sink_.Clear();

  // The road the words name: the plate removed (F6, Yes), then added again
  // under the bracket; nothing more to tell.
  ASSERT_NO_FATAL_FAILURE(GoToNode(tree, "3002"));
  sink_.AnswerNext(true);
  Press(job, Qt::Key_F6);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  ASSERT_NO_FATAL_FAILURE(GoToNode(tree, "3001"));
  ASSERT_NO_FATAL_FAILURE(PickProduct(*job, "PIASTRA"));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
  const Parts whole{{"3003", 20}, {"3004", 5}, {"3005", 5}};
  EXPECT_EQ(Plan(nprot), whole);

  // "Riepilogo" plans the whole bill.
  ASSERT_NO_FATAL_FAILURE(GoToTab(*job, "Riepilogo"));
  gui::DataBrowser* summary = job->Summary()->Browser();
  std::vector<std::string> rows;
  for (int r = 0; r < summary->model()->rowCount(); ++r) {
    std::string line;
    for (int c = 0; c < summary->model()->columnCount(); ++c)
      line += (c ? "|" : "") + summary->model()->index(r, c).data().toString().trimmed().toStdString();
    rows.push_back(line);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"3003|ROSETTA|PZ|20,000|0,000|100,00|0,00",
                                            "3004|SUPPORTO|PZ|5,000|0,000|150,00|0,00",
                                            "3005|LAMIERA|PZ|5,000|0,000|102,50|0,00"}));
  EXPECT_EQ(job->Summary()->T_STAND()->text(), "352,50");

  // "Compila ordini" on the loads' orders, by its key: every part of the
  // bill, each ordered from a supplier and saved with F5.
  ASSERT_NO_FATAL_FAILURE(GoToTab(*job, "Carico/Ordini"));
  const QRegularExpressionMatch key =
      QRegularExpression("F(\\d+) - Compila ordini").match(job->Loads()->CompileButton()->toolTip());
  ASSERT_TRUE(key.hasMatch()) << job->Loads()->CompileButton()->toolTip().toStdString();
  Press(job, Qt::Key_F1 + key.captured(1).toInt() - 1);
  documents::lists::COMPILAORD* dialog = nullptr;
  ASSERT_TRUE(zubo::testwait::WaitFor(
      [&] {
        for (auto* d : job->findChildren<documents::lists::COMPILAORD*>()) {
          if (d->isVisible()) dialog = d;
        }
        return dialog != nullptr;
      },
      "the orders to compile"));
  Parts proposed;
  for (const documents::lists::ProposalRow& r : dialog->Rows()) proposed[rt::AllTrim(r.codice)] += r.qta;
  EXPECT_EQ(proposed, whole);
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  for (int r = 0; r < static_cast<int>(dialog->Rows().size()); ++r) {
    dialog->SelectRow(r);
    dialog->CBOK()->setFocus();
    QTest::keyClick(dialog->CBOK(), Qt::Key_Space);
    // A fresh search of the supplier's box for each row.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    dialog->CBFORN()->setFocus();
    QTest::keyClicks(dialog->CBFORN(), "VERDI");
  }
  QTest::keyClick(dialog, Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return job->findChildren<documents::lists::COMPILAORD*>().isEmpty(); },
                                      "the orders saved"));
  Parts ordered;
  documents::GIORMAG lines({}, true, true);
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    if (!rt::AllTrim(lines.OPROT()).empty()) ordered[rt::AllTrim(lines.CODICE())] += rt::Round(lines.QTA(), 3);
  }
  EXPECT_EQ(ordered, whole);
}

}  // namespace
}  // namespace production
