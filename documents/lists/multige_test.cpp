/*
 * Checks the offer of closing causali and the dialog around it against small MOVIDOC and CAUSALTR
 * tables built anew for each test. ROSSI's movements share one causale while VERDI's are mixed, so
 * choosing the subject or the period decides which path runs. The dialog is driven both by direct
 * calls and by real key strokes, and the messages recorded in sink_ are compared at the end.
 */
#include "documents/lists/multige.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "documents/lists/lists_test_support.h"
#include "tables/core/causaltr.h"

namespace documents::lists {
namespace {

class MultigeTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC", "CAUSALTR"});
    tables::CAUSALTR cau;
    // Two descriptions share the code RAC, so one code can yield two rows in the offer.
    for (const auto& [descr, code] : {std::pair{"RESO DA CLIENTE", "RAC"}, std::pair{"CARICO", "RAC"},
                                      std::pair{"SCARICO", "SAS"}}) {
      ASSERT_TRUE(cau.Append());
      cau.DESCRIZ(descr);
      cau.CAUSALE(code);
      ASSERT_TRUE(cau.Commit());
      cau.Unlock();
    }
    MOVIDOC t;
    Open(t, "SAS", "ROSSI", 3);
    Open(t, "SAS", "ROSSI", 5);
    Open(t, "SAS", "VERDI", 3);
    Open(t, "RAC", "VERDI", 6);
  }
  // The header just added is expected to be the last record, which is why GoBottom precedes the
  // lock. A failed assertion here leaves only this helper, not SetUp.
  void Open(MOVIDOC& t, const std::string& causale, const std::string& nome, int month) {
    AddHeader(t, {causale, nome, std::to_string(++n_), "", "X", 1});
    t.GoBottom();
    ASSERT_TRUE(t.RLock());
    t.STATO("R");
    t.DATAPROT(rt::Date::FromYmd(2024, month, 1));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  static std::vector<std::string> Texts(const std::vector<tables::PickPair>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(rt::RTrim(r.text) + "=" + rt::AllTrim(r.code));
    return out;
  }
  int n_ = 0;
};

TEST_F(MultigeTest, OneCausaleOffersItsClosingsMixedOnesNone) {
  const rt::Date jan = rt::Date::FromYmd(2024, 1, 1);
  const rt::Date dec = rt::Date::FromYmd(2024, 12, 31);
  const auto rossi = ClosingCausali("ROSSI", jan, dec);
  ASSERT_TRUE(rossi);
  // The RAC rows keep the order in which SetUp appended them, RESO DA CLIENTE before CARICO, which
  // shows that ClosingCausali does not sort.
  EXPECT_EQ(Texts(*rossi),
            (std::vector<std::string>{"NOTA DI CREDITO=BAN", "RESO DA CLIENTE=RAC", "CARICO=RAC"}));
  EXPECT_FALSE(ClosingCausali("VERDI", jan, dec));
  // The period leaves the RAC movement out.
  EXPECT_TRUE(ClosingCausali("VERDI", jan, rt::Date::FromYmd(2024, 5, 31)));
}

TEST_F(MultigeTest, ConfirmsTheShownSubjectsFirstClosing) {
  // Set before the dialog is built, because the constructor derives the starting date from it.
  shell::Glob().workingYear = "2024";
  MULTIGE d(nullptr, {"VERDI", "ROSSI"});
  // The list's first subject is shown: VERDI, whose causali are mixed.
  EXPECT_EQ(d.CBNOME_SEL()->currentText(), "VERDI");
  EXPECT_EQ(d.CFROMDATA()->text(), "01/01/2024");
  // Replaces the default end date, which depends on the current day. Setting text moves no focus,
  // hence the explicit SETCAU.
  d.CTODATA()->setText("31/12/24");
  d.SETCAU();
  EXPECT_FALSE(d.Confirm()->isEnabled());
  EXPECT_EQ(d.CBCAUSALE()->count(), 0);
  // This emits no activated signal, so the rows are still VERDI's until CONFERMA works them out
  // again.
  d.CBNOME_SEL()->setCurrentText("ROSSI");
  d.CONFERMA();
  ASSERT_TRUE(d.LDIALOGOK());
  EXPECT_EQ(d.Choice()->subject, "ROSSI");
  EXPECT_EQ(d.Choice()->causale, "BAN");
  EXPECT_EQ(d.Choice()->description, "NOTA DI CREDITO");
  EXPECT_EQ(d.Choice()->to, rt::Date::FromYmd(2024, 12, 31));

  MULTIGE none(nullptr, {});
  EXPECT_FALSE(none.Confirm()->isEnabled());
  none.ANNULLA();
  EXPECT_FALSE(none.LDIALOGOK());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non esistono soggetti comaptibili con la chiusura multipla !"});
}

// The period's dates are typed as every date of the program: the whole year
// typed is kept, and eight digits without separators are a date.
TEST_F(MultigeTest, ThePeriodTypedWholeIsThePeriodChosen) {
  shell::Glob().workingYear = "2024";
  for (const char* keys : {"31/12/2024", "31122024"}) {
    SCOPED_TRACE(keys);
    MULTIGE d(nullptr, {"ROSSI"});
    d.show();
    d.activateWindow();
    // Focus events need an active window; without one the field would not report being left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // With the Tab reason a line edit selects its whole text, so the keys replace the preset date
    // instead of adding to it.
    d.CTODATA()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d.CTODATA(), keys);
    QTest::keyClick(d.CTODATA(), Qt::Key_Tab);
    d.CONFERMA();
    ASSERT_TRUE(d.LDIALOGOK());
    EXPECT_EQ(d.Choice()->from, rt::Date::FromYmd(2024, 1, 1));
    EXPECT_EQ(d.Choice()->to, rt::Date::FromYmd(2024, 12, 31));
  }
  // The message is built only on failure, when there is at least one entry, so back() is never
  // called on an empty list.
  EXPECT_TRUE(sink_.Entries().empty()) << ::testing::PrintToString(sink_.Entries().back().text);
}

}  // namespace
}  // namespace documents::lists
