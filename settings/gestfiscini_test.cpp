#include "settings/gestfiscini.h"

#include <gtest/gtest.h>

#include "settings/settings_test_support.h"

namespace settings {
namespace gestfiscini_test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class GestfisciniTest : public testsupport::SettingsFixture {};

TEST_F(GestfisciniTest, MissingKeysReadAsNotSetAndOnlyOneIsYes) {
  EXPECT_EQ(GESTFISCINI(true), FiscalData{});
  ASSERT_TRUE(WriteFileBytes(dir_.file("zubo.ini"),
                             "[Contabilita]\r\nPerFis= 1 \r\nCognome=  Rossi \r\nUniN=S\r\nNREA=MI 123\r\n"));
  const FiscalData d = GESTFISCINI(true);
  EXPECT_TRUE(d.naturalPerson);
  EXPECT_EQ(d.surname, "Rossi");
  EXPECT_EQ(d.rea, "MI 123");
  EXPECT_FALSE(d.soleShareholder) << "only \"1\" is yes";
}

TEST_F(GestfisciniTest, WriteReturnsItsArgumentsAndReadsBackTheSame) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("zubo.ini"), "; company\r\n[Contabilita]\r\nCFU=X\r\n"));
  const FiscalData d{true, "ROSSI", "MARIA", "MI123456", "10000", true};
  bool ok = false;
  EXPECT_EQ(GESTFISCINI(false, d, &ok), d);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GESTFISCINI(true), d);
  const std::string text = ReadFileBytes(dir_.file("zubo.ini"));
  EXPECT_NE(text.find("PerFis=1"), std::string::npos);
  EXPECT_NE(text.find("CFU=X"), std::string::npos) << "other keys are kept";
  GESTFISCINI(false, FiscalData{});
  EXPECT_NE(ReadFileBytes(dir_.file("zubo.ini")).find("UniN=0"), std::string::npos);
}

TEST(ReaTest, AnOfficeTypedWithOneCharacterComesBackAsTyped) {
  const struct {
    const char *office, *number, *stored, *officeBack, *numberBack;
  } cases[] = {
      {"MI", "123456", "MI123456", "MI", "123456"},
      {"M", "123456", "M 123456", "M", "123456"},
      {"", "", "", "", ""},
      {"RM", "", "RM", "RM", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinRea(c.office, c.number), c.stored);
    const auto [office, number] = SplitRea(c.stored);
    EXPECT_EQ(office, c.officeBack);
    EXPECT_EQ(number, c.numberBack);
  }
}

}  // namespace gestfiscini_test
}  // namespace settings
