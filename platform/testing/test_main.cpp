// Entry point of every GUI-free test executable.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  // Take the locale from the environment, as a Qt program does at start-up:
  // code that formats or parses numbers must not depend on it.
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
