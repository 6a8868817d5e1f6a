#include "documents/form/rcom.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/globals.h"
#include "platform/testing/tempdir.h"

namespace documents::form {
namespace {

class RcomTest : public ::testing::Test {
 protected:
  // The cut of the codes depends on this length, so it is fixed before each test.
  void SetUp() override { shell::Glob().settings.nbCod = 12; }
  shell::GlobalsGuard guard_;
};

TEST_F(RcomTest, ReadingsOfOneCodeAreSummedInTheOrderFirstSeen) {
  // 1001 sums to 1 + 3 + 2 = 6; the empty line is no error, nor is the text after a number.
  std::istringstream in("1001;1\r\n2002;4\r\n1001;3\r\n\r\n1001;2 pz\r\n");
  const TerminalFile f = IMPOF_CODQ(in);
  ASSERT_TRUE(f.bad.empty());
  ASSERT_EQ(f.readings.size(), 2u);
  EXPECT_EQ(f.readings[0].code, "1001");
  EXPECT_EQ(f.readings[0].quantity, 6);
  EXPECT_EQ(f.readings[1].quantity, 4);
}

TEST_F(RcomTest, CodesAreCutToTheItemCodeLength) {
  // The two codes differ only in their 13th character, so the cut makes them one: 1 + 2 = 3.
  std::istringstream in("1234567890123;1\n1234567890124;2\n");
  const TerminalFile f = IMPOF_CODQ(in);
  ASSERT_EQ(f.readings.size(), 1u);
  EXPECT_EQ(f.readings[0].code, "123456789012");
  EXPECT_EQ(f.readings[0].quantity, 3);
}

TEST_F(RcomTest, MalformedLinesAreReportedAndNothingIsSaved) {
  testing_support::TempDir dir;
  const std::string path = dir.file("bc.tmp");
  // The first line is good: a save made while still reading would show in the count.
  std::ofstream(path) << "1001;1\r\nsenza separatore\r\n2002;\r\n;5\r\n3003;1;2\r\n";
  int saved = 0;
  const std::string message =
      RCOM([&](const TerminalSettings&) { return path; }, [&](const std::string&, double) { return ++saved > 0; });
  EXPECT_EQ(saved, 0);
  EXPECT_NE(message.find("riga 2: manca il separatore"), std::string::npos);
  EXPECT_NE(message.find("riga 3: quantità non numerica"), std::string::npos);
  EXPECT_NE(message.find("riga 4: codice mancante"), std::string::npos);
  EXPECT_NE(message.find("riga 5: più di un separatore"), std::string::npos);
}

TEST_F(RcomTest, ARefusedRowStopsTheTransferKeepingTheRowsBefore) {
  testing_support::TempDir dir;
  const std::string path = dir.file("bc.tmp");
  std::ofstream(path) << "1;1\n2;1\n3;1\n4;1\n5;1\n";
  std::vector<std::string> saved;
  const auto save = [&](const std::string& code, double) {
    // The fourth of the five readings is refused.
    if (saved.size() == 3) return false;
    saved.push_back(code);
    return true;
  };
  EXPECT_EQ(RCOM([&](const TerminalSettings&) { return path; }, save), "Errore durante il salvataggio dati !");
  EXPECT_EQ(saved.size(), 3u);
  EXPECT_EQ(RCOM([](const TerminalSettings&) { return std::string(); }, save), "Nessun dato è stato ricevuto !");
  EXPECT_EQ(RCOM([&](const TerminalSettings&) { return dir.file("manca.tmp"); }, save),
            "Impossibile aprire il file: " + dir.file("manca.tmp") + "!");
}

}  // namespace
}  // namespace documents::form
