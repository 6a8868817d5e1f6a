// Windows kept whole inside the screen's available area.
#include "ui/form_look.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {
namespace {

TEST(FitInScreen, AWindowPastTheEdgeOrWiderThanTheScreenIsBroughtInside) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Past the bottom-right corner: moved in, its size kept.
  QWidget beyond;
  beyond.resize(300, 200);
  beyond.move(area.right() - 100, area.bottom() - 50);
  beyond.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&beyond));
  FitInScreen(&beyond);
  EXPECT_TRUE(area.contains(beyond.frameGeometry()));
  EXPECT_EQ(beyond.size(), QSize(300, 200));
  // A layout asking for more than the screen: as wide as the screen.
  QWidget wide;
  auto* layout = new QVBoxLayout(&wide);
  auto* field = new QLineEdit(&wide);
  field->setMinimumWidth(area.width() + 400);
  layout->addWidget(field);
  wide.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
  ASSERT_GT(wide.width(), area.width());
  FitInScreen(&wide);
  layout->activate();
  EXPECT_TRUE(area.contains(wide.frameGeometry()));
  // A window inside stays where it is.
  QWidget inside;
  inside.resize(200, 100);
  inside.move(area.topLeft() + QPoint(20, 30));
  inside.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&inside));
  const QRect before = inside.frameGeometry();
  FitInScreen(&inside);
  EXPECT_EQ(inside.frameGeometry(), before);
}

}  // namespace
}  // namespace ui
