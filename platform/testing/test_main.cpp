// Entry point of every GUI-free test executable.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/testing/tempdir.h"

int main(int argc, char** argv) {
  // Take the locale from the environment, as a Qt program does at start-up:
  // code that formats or parses numbers must not depend on it.
  std::setlocale(LC_ALL, "");
  const testing_support::ScratchCurrentFolder scratch(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  return scratch.LeftEmpty() ? result : 1;
}
