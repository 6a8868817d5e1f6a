// Entry point of the widget test executables: a QApplication on the offscreen
// platform (unless the environment names another) lives for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <clocale>

#include "platform/testing/tempdir.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As in the program: the process locale comes from the environment, and
  // code that formats or parses numbers must not depend on it.
  std::setlocale(LC_ALL, "");
  const testing_support::ScratchCurrentFolder scratch(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return scratch.LeftEmpty() ? result : 1;
}
