/*
 * Drives the charges window through simulated typing and checks what ends up in the table file on
 * disk. Each test runs on a year folder made in SetUp(), and questions to the user are answered
 * and recorded through sink_.
 */
#include "production/addizionali.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "platform/db/storage_test_util.h"
#include "platform/testing/wait_for.h"
#include "production/core/charges.h"
#include "records/documents_test_support.h"
#include "ui/vantissle.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

class AddizionaliTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ADDLAV", "LOCK"});
    // The overtime percentage outlives a window, so it is forgotten before and after each test to
    // keep one from affecting the next.
    ForgetOvertimePercent();
  }
  void TearDown() override {
    ForgetOvertimePercent();
    documents::testsupport::YearTest::TearDown();
  }
  std::string Read() {
    // Reads the file with Python's dbfread instead of the program's own table code, one line per
    // record, such as "STRA False 7.0".
    const auto r = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for rec in dbfread.DBF(sys.argv[1], encoding='cp1252'):
    print(rec['ADDIZ'].rstrip(), rec['PERC'], rec['VALORE'])
)PY", folders_.year + "addlav.tdz");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }
  static void Save(ADDIZIONALI& w, const QString& name, const QString& value, bool perc) {
    w.CADD()->setFocus();
    // Selecting all first makes the typed text replace what the field held.
    w.CADD()->selectAll();
    QTest::keyClicks(w.CADD(), name);
    w.CBPERC()->setChecked(perc);
    w.CVALORE()->setFocus();
    w.CVALORE()->selectAll();
    QTest::keyClicks(w.CVALORE(), value);
    QTest::keyClick(w.CVALORE(), Qt::Key_Return);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  }
};

// The window keeps "STRAORDINARIO"; a charge "STRA" is one of its own, and
// saving "STRAORDINARIO" sets the overtime percentage of the run.
TEST_F(AddizionaliTest, ANewShortNameLeavesTheOvertimeChargeAsItIs) {
  ADDIZIONALI w;
  w.show();
  // Opening the window on an empty table has already written the overtime charge.
  EXPECT_EQ(Read(), "STRAORDINARIO True 1.0\n");
  Save(w, "STRA", "7", false);
  EXPECT_EQ(Read(), "STRAORDINARIO True 1.0\nSTRA False 7.0\n");
  // No question was asked: "STRA" is a prefix of the existing name but counts as new.
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_TRUE(w.CADD()->text().isEmpty());

  // Queued beforehand, because the question comes up inside Save().
  sink_.AnswerNext(true);
  Save(w, "STRAORDINARIO", "25", true);
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Addizionale già esistente !\rVuoi modificarla ?"});
  EXPECT_EQ(Read(), "STRAORDINARIO True 25.0\nSTRA False 7.0\n");
  EXPECT_DOUBLE_EQ(OvertimePercent(), 25);

  w.ABBANDONA();
}

}  // namespace
}  // namespace production
