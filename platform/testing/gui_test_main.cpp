// Entry point of the widget test executables: a QApplication on the offscreen
// platform (unless the environment names another) lives for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <clocale>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As in the program: the process locale comes from the environment, and
  // code that formats or parses numbers must not depend on it.
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
