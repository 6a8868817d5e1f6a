#include "documents/lists/movialtri.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lists/lists_test_support.h"
#include "items/core/qta4sede.h"
#include "plant/commpa.h"
#include "platform/testing/wait_for.h"

namespace documents::lists {
namespace {

class MovialtriTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC"});
    AddHeader({"RAC", "ROSSI", "1", "G1", "X", 1});
    AddHeader({"SVS", "BIANCHI", "12", "G2", "X", 2});
    AddHeader({"__C", "ROSSI", "3", "", "X", 3});
    AddHeader({"BAF", "ROSSI", "4", "G1", "X", 4});   // the closing invoice of RAC
    AddHeader({"BAF", "ROSSI", "5", "G1", "S", 5});   // hidden from the group view
    AddHeader({"BVF", "ROSSI", "6", "G7", "", 6});    // no other movement
  }
  void TearDown() override {
    SetDocumentFormOpener({});
    testsupport::ListsTest::TearDown();
  }
};

TEST_F(MovialtriTest, TabsShowTheirMovementsInDateOrderOnTheLast) {
  MOVIALTRI w;
  EXPECT_EQ(w.Tabs()->currentIndex(), 0);
  EXPECT_EQ(rt::AllTrim(w.Table().NUMDOC()), "4");
  const std::vector<std::vector<std::string>> expected = {{"1", "12", "3", "4"}, {"1", "4"}, {"12"}, {"3"}};
  for (int tab = 0; tab < 4; ++tab) {
    w.Tabs()->setCurrentIndex(tab);
    EXPECT_EQ(Numbers(w.Table()), expected[tab]) << tab;
  }
}

TEST_F(MovialtriTest, GroupAndSubjectViewsAndSearches) {
  MOVIALTRI w;
  w.Tabs()->setCurrentIndex(static_cast<int>(OtherTab::kReceived));
  w.Table().GoTo(1);
  w.UNO_TUTTI_DOC();
  // The whole group on the "Tutti" tab, but for A "S".
  EXPECT_EQ(w.Tabs()->currentIndex(), 0);
  EXPECT_EQ(Numbers(w.Table()), (std::vector<std::string>{"1", "4"}));
  w.Table().GoTo(1);
  w.UNO_TUTTI_DOC();
  EXPECT_TRUE(w.Filter().cfiltsog.empty());
  EXPECT_EQ(Numbers(w.Table()), (std::vector<std::string>{"1", "12", "3", "4"}));
  w.Table().GoTo(3);
  w.UNO_TUTTI_DOC();
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non esistono documenti correlati"});

  w.Table().GoTo(1);
  w.UNO_TUTTI();
  EXPECT_EQ(Numbers(w.Table()), (std::vector<std::string>{"1", "3", "4"}));
  // A search looks among every movement, whatever the subject view.
  w.NumberBox()->setText("12");
  EXPECT_EQ(rt::AllTrim(w.Table().NOME()), "BIANCHI");
  w.FILTRA();
  EXPECT_EQ(Numbers(w.Table()), (std::vector<std::string>{"1", "3", "4"}));
}

TEST_F(MovialtriTest, TheFormGetsTheMovementsLettersAndKeepsThemForANewOne) {
  std::vector<FormArgs> opened;
  SetDocumentFormOpener([&](MOVIDOC&, const FormArgs& a) { opened.push_back(a); });
  MOVIALTRI w;
  w.NUOVO();
  w.Table().GoTo(2);
  w.MODIFICA();
  w.NUOVO();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].side + opened[0].kind, "");
  EXPECT_EQ(opened[1].side + opened[1].kind, "VS");
  EXPECT_EQ(opened[1].recno, 2u);
  EXPECT_EQ(opened[1].ownerName, "MOVIALTRI");
  EXPECT_EQ(opened[2].side + opened[2].kind, "VS");
  EXPECT_EQ(opened[2].recno, 0u);
  // The form's refresh returns to the movement it opened.
  opened[1].filtra(2);
  EXPECT_EQ(w.Table().RecNo(), 2u);
}

// A job order's unload, stored, reopened from the list by keys and given
// one more row: the stock is checked and taken at the movement's own site
// (not at the job order's name), the name box shows the job order by
// number, and the row is charged to it.
class ReopenedJobMovementTest : public form::testsupport::FormTest {
 protected:
  static constexpr const char* kSite = "SEDE NORD";
  static constexpr const char* kJob = "26         2";
  static constexpr const char* kJobName = "TAVOLO ALLUNGABILE IN NOCE";

  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMESSE", "COMMPA", "COMMPA_V", "COMMVO"});
    Add("ANAGRAFI", {{"NOME", form::testsupport::T(kSite)}, {"T4", form::testsupport::T("X")}});
    Add("CAUSALTR", {{"DESCRIZ", form::testsupport::T("SCARICO A COMMESSA")}, {"CAUSALE", form::testsupport::T("_IS")}});
    // Two job orders of one description: only the number tells them apart.
    for (const char* n : {kJob, "26         3"}) {
      Add("COMMESSE", {{"NPROT", form::testsupport::T(n)},
                       {"DESCRIZ", form::testsupport::T(kJobName)},
                       {"NOME", form::testsupport::T("ROSSI SPA")},
                       {"STATO", form::testsupport::T("R")}});
    }
    AddItem("1", 0, 0);
  }
  void TearDown() override {
    SetDocumentFormOpener({});
    FormTest::TearDown();
  }

  // A document saved through the form's logic to the end.
  void Enter(const std::string& side, const std::string& kind, const char* reason, const std::string& name,
             double qty) {
    form::MoviformLogic f{form::FormUi{}};
    form::FormParams p = Params(side, kind);
    if (reason != nullptr) p.opener = form::kOpenerOtherMovements;
    f.Open(p);
    form::testsupport::TypeHeader(f, reason, "7", name, kSite);
    ASSERT_TRUE(f.SALVARIGA(form::testsupport::Code("1"), qty, 4));
    form::testsupport::SaveToTheEnd(f);
  }
};

TEST_F(ReopenedJobMovementTest, ItsStockIsCheckedAtItsOwnSiteAndItsJobOrderShownByNumber) {
  using zubo::testwait::WaitFor;
  using zubo::testwait::WaitForQueuedWork;
  using Event = rt::RecordingSink::Event;
  const std::string entry = form::JobOrderEntry({kJob, kJobName});
  Enter("A", "D", nullptr, "VERDI FORNITURE", 19);
  Enter("", "", "SCARICO A COMMESSA", entry, 10);
  ASSERT_EQ(warehouse::TESTQ4SEDE(form::testsupport::Code("1"), kSite).qty, 9);
  // The list opens the form as the program's wiring does.
  SetDocumentFormOpener(
      [](MOVIDOC& table, const FormArgs& a) { form::EDITFORM(a.owner, testsupport::FormParamsOf(a), &table); });
  MOVIALTRI list;
  list.show();
  list.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  ASSERT_EQ(rt::RTrim(list.Table().DCAUSAL()), "SCARICO A COMMESSA");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
  QPointer<form::MOVIFORM> form;
  ASSERT_TRUE(WaitFor(
      [&] {
        form = qobject_cast<form::MOVIFORM*>(QApplication::activeWindow());
        return !form.isNull();
      },
      "the movement's form"));
  auto* name = form->findChild<QComboBox*>("CCBNOME");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->currentText().trimmed().toStdString(), entry);
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return StockOf("1").giacenza == 8; }, "one more taken"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitForQueuedWork());
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(warehouse::TESTQ4SEDE(form::testsupport::Code("1"), kSite).qty, 8);
  MOVIDOC h({}, true, true);
  h.SetOrder(0);
  ASSERT_TRUE(h.GoTo(h.LastRec()));
  EXPECT_EQ(rt::RTrim(h.TONOME()), kSite);
  EXPECT_EQ(rt::AllTrim(h.COMPROT()), rt::AllTrim(kJob));
  plant::COMMPA parts({}, true, true);
  ASSERT_TRUE(parts.GoTop() && !parts.Eof());
  EXPECT_EQ(rt::AllTrim(parts.CODICE()), rt::AllTrim(kJob));
  EXPECT_EQ(parts.QTAE(), 11);
  if (form) {
    sink_.AnswerNext(true);
    form->close();
  }
}

// F6 on the list of other movements: the question names the movement it
// deletes (kind, number, date, job order and first row), so two of one kind
// and day without a number read apart; once deleted, the list stands on the
// movement that followed it, so the next F6 asks about that one, never
// about the unload above nor the last movement of the list.
TEST_F(ReopenedJobMovementTest, F6NamesTheMovementAndTheListThenStandsOnTheNextOne) {
  using Event = rt::RecordingSink::Event;
  Add("CAUSALTR", {{"DESCRIZ", form::testsupport::T("RIENTRO DA COMMESSA")}, {"CAUSALE", form::testsupport::T("_IC")}});
  const std::string entry = form::JobOrderEntry({kJob, kJobName});
  const auto enter = [&](const char* reason, const std::string& number, double qty) {
    form::MoviformLogic f{form::FormUi{}};
    form::FormParams p = Params("", "");
    p.opener = form::kOpenerOtherMovements;
    f.Open(p);
    form::testsupport::TypeHeader(f, reason, number, entry, kSite);
    ASSERT_TRUE(f.SALVARIGA(form::testsupport::Code("1"), qty, 4));
    form::testsupport::SaveToTheEnd(f);
  };
  Enter("A", "D", nullptr, "VERDI FORNITURE", 19);
  enter("SCARICO A COMMESSA", "7", 10);
  enter("RIENTRO DA COMMESSA", "", 2);
  enter("RIENTRO DA COMMESSA", "", 3);
  enter("RIENTRO DA COMMESSA", "", 4);
  MOVIDOC h({}, true, true);
  h.SetOrder(0);
  const uint32_t second = h.LastRec() - 1;
  const uint32_t first = second - 1;
  ASSERT_TRUE(h.GoTo(first) && h.CAUSALE() == "_IC");
  sink_.Clear();

  MOVIALTRI list;
  list.show();
  list.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  ASSERT_TRUE(list.Table().GoTo(first));
  const std::string day = rt::DTOC(shell::DEMODAY(), true);
  sink_.AnswerNext(true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Question).empty(); }, "F6 asks"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"RIENTRO DA COMMESSA del " + day + " - commessa 2/26 " + kJobName +
                                     " - prima riga: 1 ARTICOLO 1, q.tà 2" +
                                     "\rIl movimento sarà cancellato.\rConfermi ?"});
  MOVIDOC disk({}, true, true);
  ASSERT_TRUE(disk.GoTo(first));
  EXPECT_TRUE(disk.Deleted());
  EXPECT_EQ(list.Table().RecNo(), second) << "the list stands on the movement that followed";

  sink_.Clear();
  sink_.AnswerNext(false);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !sink_.Texts(Event::Question).empty(); }, "F6 asks again"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"RIENTRO DA COMMESSA del " + day + " - commessa 2/26 " + kJobName +
                                     " - prima riga: 1 ARTICOLO 1, q.tà 3" +
                                     "\rIl movimento sarà cancellato.\rConfermi ?"});
  MOVIDOC again({}, true, true);
  ASSERT_TRUE(again.GoTo(second));
  EXPECT_FALSE(again.Deleted());
}

}  // namespace
}  // namespace documents::lists
