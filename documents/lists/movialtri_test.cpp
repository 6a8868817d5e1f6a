#include "documents/lists/movialtri.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "documents/lists/lists_test_support.h"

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

}  // namespace
}  // namespace documents::lists
