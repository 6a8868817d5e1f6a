/*
 * Clicks the maintenance dialog's check boxes and start button as a user would, then reads the
 * outcome from the widgets and from the state that Logic() keeps behind them. One test walks a
 * single dialog, so each step starts from the ticks the steps before it left.
 */
#include "years/manusys_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "data/data_test_support.h"

namespace years {
namespace {

class ManusysDialogTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"GUSES"}); }
};

TEST_F(ManusysDialogTest, TheStockCheckGovernsThePreviousYearBoxAndAvviaCloses) {
  ManusysDialog dialog;
  QCheckBox* giacenze = dialog.Box("CBGIACENZE");
  QCheckBox* giaIni = dialog.Box("CBGIAINI");
  ASSERT_TRUE(giacenze && giaIni && dialog.Box("CBINDICI") && dialog.Box("CBDELEXP") && dialog.Box("CBTOTCLIFO"));
  EXPECT_TRUE(giacenze->isChecked());
  EXPECT_FALSE(giaIni->isChecked());
  // QTest aims at the widget's centre by default, which can lie past the label, where a check box
  // ignores clicks; a point 4 pixels from the left edge hits the indicator.
  QTest::mouseClick(giaIni, Qt::LeftButton, {}, QPoint(4, giaIni->height() / 2));
  EXPECT_TRUE(dialog.Logic().Boxes().giaIni);
  giacenze->click();
  EXPECT_FALSE(giaIni->isChecked());
  EXPECT_FALSE(giaIni->isEnabled());
  giacenze->click();
  EXPECT_TRUE(giaIni->isEnabled());
  EXPECT_FALSE(giaIni->isChecked());

  // The export folder alone keeps the dialog open.
  for (const char* name : {"CBINDICI", "CBGIACENZE", "CBTOTCLIFO"}) dialog.Box(name)->click();
  QSignalSpy accepted(&dialog, &QDialog::accepted);
  dialog.Start()->click();
  EXPECT_EQ(accepted.count(), 0);
  dialog.Box("CBTOTCLIFO")->click();
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Return);  // Enter is AVVIA
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_TRUE(dialog.Logic().Choice().totCliFo);
  EXPECT_FALSE(dialog.Logic().Choice().indici);
}

}  // namespace
}  // namespace years
