// The library loads by absolute path and its entry points do what the program expects.
#include <gtest/gtest.h>

#include "platform/os/library.h"

namespace {

TEST(InvPdfLibrary, LoadsAndInitPFSetsTheSwitches) {
  os::SharedLibrary lib;
  ASSERT_TRUE(lib.Open(INVPDF_PATH)) << lib.Error();
  auto init = reinterpret_cast<void (*)(bool, bool)>(lib.Symbol("InitPF"));
  auto switches = reinterpret_cast<int (*)()>(lib.Symbol("InvPdfSwitches"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(switches, nullptr);
  struct Case { bool price, qty; int expected; };
  for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
    init(c.price, c.qty);
    EXPECT_EQ(switches(), c.expected);
  }
}

TEST(InvPdfLibrary, MissingFileOrSymbolIsReportedNotFatal) {
  os::SharedLibrary lib;
  EXPECT_FALSE(lib.Open("/nonexistent/libinvpdf.so"));
  EXPECT_FALSE(lib.Error().empty());
  ASSERT_TRUE(lib.Open(INVPDF_PATH));
  EXPECT_EQ(lib.Symbol("NoSuchEntry"), nullptr);
}

}  // namespace
