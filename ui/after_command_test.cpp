#include "ui/after_command.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ui {
namespace {

// A command that asks for its window's end and then runs a box's loop (and
// the events its code lets through): the end comes after the command, not
// inside the box.
TEST(AfterCommandTest, TheEndComesWhenTheCommandIsOverNotInsideABoxItShows) {
  QPointer<QPushButton> window = new QPushButton("Salva");
  window->show();
  bool ended = false;
  bool endedInsideTheBox = false;
  QObject::connect(window, &QPushButton::clicked, window, [&] {
    AfterCommand(window, [&] {
      ended = true;
      window->deleteLater();
    });
    QEventLoop box;
    QTimer::singleShot(0, &box, [&] {
      QApplication::processEvents();
      endedInsideTheBox = ended;
      box.quit();
    });
    box.exec();
    QApplication::processEvents();
    endedInsideTheBox = endedInsideTheBox || ended;
  });
  // Delivered by the event loop, as the clerk's click is.
  QMetaObject::invokeMethod(window, &QPushButton::click, Qt::QueuedConnection);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
  EXPECT_FALSE(endedInsideTheBox);
  EXPECT_TRUE(ended);
}

// A window gone before the command ends is not called.
TEST(AfterCommandTest, AWindowGoneBeforeItsEndIsLeft) {
  auto* window = new QObject;
  bool called = false;
  AfterCommand(window, [&] { called = true; });
  delete window;
  QTest::qWait(0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ui
