/*
 * Runs loads and saves against real INI files in a temporary folder and checks both the Globals
 * object and the bytes on disk. The fixture starts each test from cleared globals and puts the
 * former ones back afterwards. Tests that set no Dati key have the program folder as data folder,
 * so local and shared keys lie in one file; the others use the separate "Dati" folder.
 */
#include "base/gestglobini.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/fileini.h"
#include "base/logg.h"
#include "base/secret.h"
#include "platform/testing/tempdir.h"

namespace gestglobini_test {

using shell::Glob;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// A program folder with its local INI, and a data folder of its own.
class GestglobiniTest : public ::testing::Test {
 protected:
  // The globals are cleared here because the guard only restores them at the end; programFolder
  // must be set before a load can find the local file.
  void SetUp() override {
    ASSERT_EQ(::mkdir(tmp_.file("Dati").c_str(), 0770), 0);
    Glob() = shell::Globals{};
    Glob().programFolder = tmp_.path();
    Glob().networkName = "ws1";
  }
  std::string Local() const { return tmp_.file("zubo.ini"); }
  std::string Shared() const { return tmp_.file("Dati/zubo.ini"); }

  // Members are destroyed in reverse order, so the globals are restored before the folder goes
  // away.
  TempDir tmp_;
  shell::GlobalsGuard guard_;
};

// Feeds each stored form in an awkward shape, such as blanks around values, "Si" for yes, and zero
// copies.
TEST_F(GestglobiniTest, LoadsTheStoredForms) {
  // Dati is given in another case, with a backslash and a trailing blank, and must still resolve
  // to the "Dati/" folder that exists.
  ASSERT_TRUE(WriteFileBytes(Local(), "[Directories]\r\nDati= " + tmp_.path() + "DATI\\ \r\nAnno=2024\r\n"
                                      "ExpDat=c:\\export\\\r\nLic=240101\r\n[Srv]\r\nFtp=yes\r\n"
                                      "[Menu]\r\nProduzione=1\r\n"));
  ASSERT_TRUE(WriteFileBytes(Shared(),
                             "[MagG]\r\nNBCod=13\r\n2Deci=1\r\nQDeci=1\r\nSconti=Si\r\nIva= 22 \r\nUm=PZ\r\n"
                             "MoDes=N\r\nGiacenzaMeno=S\r\nScadenze=0\r\nCliMsgF=Riga 1[CR]Riga 2\r\nTesP=N\r\n"
                             "[Moduli]\r\nCopie=0\r\nCopieC=3\r\nFint=1\r\n[Contabilita]\r\nIvaTrim=1\r\nCFU=RSSMRA80A01H501U\r\n"
                             "[Produzione]\r\nOraSt=25,5\r\nOraStM=1.5\r\n"));
  shell::GESTGLOBINI(true);
  const shell::GlobalSettings& s = Glob().settings;
  EXPECT_EQ(Glob().dataFolder, tmp_.path() + "Dati/");
  // The flag is on because the data folder differs from the program folder.
  EXPECT_TRUE(Glob().networkFlag);
  EXPECT_EQ(Glob().workingYear, "2024");
  EXPECT_EQ(Glob().yearFolder, tmp_.path() + "Dati/2024/");
  // Unlike Dati, this path is kept as stored, backslashes included.
  EXPECT_EQ(s.expDat, "c:\\export\\");
  EXPECT_EQ(s.lic, "240101");
  EXPECT_FALSE(s.ftp);
  EXPECT_TRUE(s.produzione);
  EXPECT_EQ(s.nbCod, 13);
  EXPECT_TRUE(s.twoDeci);
  // The file has no QDeciN, so QDeci=1 alone gives 2.
  EXPECT_EQ(s.quantityDecimals, 2);
  EXPECT_TRUE(s.sconti);
  EXPECT_EQ(s.iva, "22");
  EXPECT_EQ(s.um, "PZ");
  EXPECT_FALSE(s.moDes);
  EXPECT_TRUE(s.giacenzaMeno);
  EXPECT_FALSE(s.scadenze);
  EXPECT_EQ(s.cliMsgF, "Riga 1\r\nRiga 2");
  EXPECT_FALSE(Glob().parameterTest);
  // Copie=0 is raised to the minimum of one.
  EXPECT_EQ(s.copie, 1);
  EXPECT_EQ(s.copieC, 3);
  EXPECT_TRUE(s.fint);
  EXPECT_TRUE(s.ivaTrim);
  EXPECT_EQ(s.cfu, "RSSMRA80A01H501U");
  EXPECT_EQ(s.oraSt, 25);  // the platform's number reading stops at ","
  EXPECT_EQ(s.oraStM, 1.5);
  EXPECT_EQ(s.oraStU, 0);
  // Ftp other than "1" is rewritten "0" in the local file.
  EXPECT_EQ(shell::FILEINI(Local()).GETSTRING("Srv", "Ftp"), "0");
}

// No file exists at the start: the data folder falls back to the program folder, and the load
// itself creates the local file by writing Ftp.
TEST_F(GestglobiniTest, DefaultsOfAnEmptyFolder) {
  shell::GESTGLOBINI(true);
  const shell::GlobalSettings& s = Glob().settings;
  EXPECT_EQ(Glob().dataFolder, tmp_.path());
  EXPECT_FALSE(Glob().networkFlag);
  EXPECT_EQ(Glob().yearFolder, "");
  EXPECT_EQ(s.nbCod, 12);
  EXPECT_EQ(s.copie, 1);
  EXPECT_EQ(s.copieC, 1);
  EXPECT_EQ(s.quantityDecimals, 0);
  EXPECT_FALSE(s.sconti);
  EXPECT_TRUE(Glob().parameterTest);  // on unless stored "N"
  EXPECT_EQ(shell::FILEINI(Local()).GETSTRING("Srv", "Ftp"), "0");
}

// Without a Dati key the shared keys are read from the local file, so one write per round is
// enough. "x" reads as 0 and is raised to 12.
TEST_F(GestglobiniTest, NbCodBounds) {
  for (const auto& [stored, want] : std::vector<std::pair<std::string, int>>{{"5", 12}, {"300", 255}, {"x", 12}, {"20", 20}}) {
    ASSERT_TRUE(WriteFileBytes(Local(), "[MagG]\r\nNBCod=" + stored + "\r\n"));
    shell::GESTGLOBINI(true);
    EXPECT_EQ(Glob().settings.nbCod, want) << stored;
  }
}

// Saves edited settings, checks the stored bytes, then loads and saves again to show that both
// files stay byte for byte the same.
TEST_F(GestglobiniTest, SaveLoadSaveChangesNothing) {
  ASSERT_TRUE(WriteFileBytes(Local(), "[Directories]\r\nDati=" + tmp_.path() + "Dati\\\r\nAnno=2024\r\n"));
  shell::GESTGLOBINI(true);
  // A reference into Glob(), so the edits below are what the save writes, and a later load changes
  // what it shows.
  shell::GlobalSettings& s = Glob().settings;
  s.expDat = "/srv/export/";
  s.twoDeci = true;
  // Stored as QDeci=1 and QDeciN=3: the load first sets 2, then the agreeing exact key makes it 3.
  s.quantityDecimals = 3;
  s.sconti = true;
  s.iva1 = true;
  s.scadenze = true;
  s.cliMsgF = "Prima riga\r\nSeconda riga";
  // A lone LF and a lone CR, each of which must become one "[CR]".
  s.cliMsgD = "a\nb\rc";
  s.copie = 2;
  s.copieC = 4;
  s.fint = true;
  s.via = "Via Roma 1";
  s.citta = "Città";
  s.pecP = "segreta 5830";
  s.oraSt = 25.5;
  s.oraStU = 0.25;
  Glob().parameterTest = false;
  ASSERT_TRUE(shell::GESTGLOBINI(false));

  const std::string shared = ReadFileBytes(Shared());
  EXPECT_NE(shared.find("Sconti=S\r\n"), std::string::npos);
  EXPECT_NE(shared.find("MoDes=N\r\n"), std::string::npos);
  EXPECT_NE(shared.find("2Deci=1\r\n"), std::string::npos);
  EXPECT_NE(shared.find("QDeci=1\r\n"), std::string::npos);
  EXPECT_NE(shared.find("Scadenze=1\r\n"), std::string::npos);
  EXPECT_NE(shared.find("CliMsgF=Prima riga[CR]Seconda riga\r\n"), std::string::npos);
  EXPECT_NE(shared.find("CliMsgD=a[CR]b[CR]c\r\n"), std::string::npos);
  EXPECT_NE(shared.find("Copie=2\r\n"), std::string::npos);
  EXPECT_NE(shared.find("OraSt=25.5\r\n"), std::string::npos);
  // The file is in Windows-1252, where "à" is the single byte E0.
  EXPECT_NE(shared.find("Citta=Citt\xe0\r\n"), std::string::npos);
  EXPECT_NE(shared.find("TesP=N\r\n"), std::string::npos);
  EXPECT_EQ(shared.find("segreta"), std::string::npos);  // never in clear
  EXPECT_EQ(shared.find("NBCod"), std::string::npos);    // nothing writes it
  EXPECT_NE(ReadFileBytes(Local()).find("ExpDat=/srv/export/\r\n"), std::string::npos);

  // This must be a copy: the reference s would follow the reload, and the comparison would then
  // check the object against itself.
  shell::GlobalSettings saved = s;
  saved.cliMsgD = "a\r\nb\r\nc";  // line breaks come back as CR LF
  const std::string localBytes = ReadFileBytes(Local());
  shell::GESTGLOBINI(true);
  EXPECT_EQ(Glob().settings, saved);
  EXPECT_FALSE(Glob().parameterTest);
  ASSERT_TRUE(shell::GESTGLOBINI(false));
  // This covers the password too: unchanged, it has to be written as the text already stored.
  EXPECT_EQ(ReadFileBytes(Shared()), shared);
  EXPECT_EQ(ReadFileBytes(Local()), localBytes);
  shell::GESTGLOBINI(true);
  EXPECT_EQ(Glob().settings, saved);
}

TEST_F(GestglobiniTest, ExactQuantityDecimalsAndOldValues) {
  // QDeci=1 first gives 2, and the agreeing QDeciN=1 then narrows it to 1.
  ASSERT_TRUE(WriteFileBytes(Local(), "[MagG]\r\nQDeci=1\r\nQDeciN=1\r\n"));
  shell::GESTGLOBINI(true);
  EXPECT_EQ(Glob().settings.quantityDecimals, 1);
  ASSERT_TRUE(WriteFileBytes(Local(), "[MagG]\r\nQDeci=0\r\nQDeciN=3\r\n"));  // disagreeing: QDeci wins
  shell::GESTGLOBINI(true);
  EXPECT_EQ(Glob().settings.quantityDecimals, 0);
}

// The load comes first because it sets the data folder, to which the save writes both the shared
// file and the log.
TEST_F(GestglobiniTest, SettingsCheckOnWritesEmptyTesPAndLogs) {
  shell::GESTGLOBINI(true);
  Glob().operatorName = "Anna";
  Glob().parameterTest = true;
  ASSERT_TRUE(shell::GESTGLOBINI(false));
  EXPECT_NE(ReadFileBytes(Local()).find("TesP=\r\n"), std::string::npos);
  const std::string log = ReadFileBytes(shell::LogFilePath("e", tmp_.path()));
  EXPECT_NE(log.find("] Anna - Riabilitato test parametri\r\n"), std::string::npos) << log;
  // An empty TesP reads as on, since only "N" turns the check off.
  shell::GESTGLOBINI(true);
  EXPECT_TRUE(Glob().parameterTest);
}

// A stored text that cannot be opened must leave the password empty and be reported without
// stopping the load.
TEST_F(GestglobiniTest, OldPecPasswordLoadsEmptyWithAWarningInTheLog) {
  ASSERT_TRUE(WriteFileBytes(Local(), "[Doc]\r\nPecP=065066067\r\n"));
  shell::GESTGLOBINI(true);
  EXPECT_EQ(Glob().settings.pecP, "");
  const std::string log = ReadFileBytes(shell::LogFilePath("e", tmp_.path()));
  EXPECT_NE(log.find("Password PEC"), std::string::npos);
  // The log may name the password but must not repeat its stored text.
  EXPECT_EQ(log.find("065066067"), std::string::npos);
}

}  // namespace gestglobini_test
