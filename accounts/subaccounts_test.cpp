/*
 * Runs ADDPDC and TESTANAPDC on a small chart, with a scripted dialog in place of the real one.
 * The fixture sets the program-wide settings and records each dialog opening with the folder it
 * was given. A test first sets the years, the masters and the dialog's answer, then makes the
 * call. It then checks the returned code and description, the messages in the sink and the rows in
 * the chart, so an unwanted dialog or message shows up as well.
 */
#include "accounts/subaccounts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/accounts_test_support.h"
#include "base/globals.h"
#include "registry/anagrafi.h"

namespace accounts {
namespace {

using Event = rt::RecordingSink::Event;

// Working year and today's year both start as 2024, which keeps ADDPDC on one chart. The path over
// two charts needs a later todayYear, the next year in yearList and a setting that names a
// sub-master.
class SubAccountsTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
    shell::Glob().workingYear = "2024";
    shell::Glob().dataFolder = root_.path();
    shell::Glob().yearList = {"2024"};
    // The length of a setting decides how it is read: over three characters is a sub-master. So "
    // 5. 1" (five) is a sub-master for customers, while " 5" (two) is a whole master for
    // suppliers.
    shell::Glob().accounts.mastroC = " 5. 1";
    shell::Glob().accounts.mastroF = " 5";
    env_.todayYear = 2024;
    // answer_ is read when the dialog is called, so a test may set it after SetUp.
    env_.dialog = [this](const PdcNewOpening& o, const std::string& folder) {
      openings_.push_back(o);
      folders_seen_.push_back(folder);
      return answer_;
    };
  }
  // The dialog confirms an account: its description is not the one stored.
  void Confirm(const std::string& code, const std::string& mastro, const std::string& strino) {
    // The differing description shows that ADDPDC stores the subject's name and not what the
    // dialog returned.
    answer_ = {true, code, mastro, strino, "TYPED IN THE DIALOG", "P"};
  }
  // Creating the folder and listing the year is not enough for two charts: the caller must also
  // move todayYear past 2024. The returned path has to equal dataFolder + "2025/", the folder
  // ADDPDC builds for itself.
  std::string NextYear() {
    std::filesystem::create_directory(root_.file("2025"));
    data::testsupport::MakeTables({folders_.data, folders_.program, root_.file("2025/")}, {"PDC"});
    shell::Glob().yearList = {"2024", "2025"};
    return root_.file("2025/");
  }

  shell::GlobalsGuard globals_;
  SubAccountEnv env_;
  // Left untouched, its code is empty, and ADDPDC then adds no account.
  PdcNewResult answer_;
  std::vector<PdcNewOpening> openings_;
  std::vector<std::string> folders_seen_;
};

TEST_F(SubAccountsTest, ASubjectWithAnAccountUnderTheSettingIsFoundByItsWholeName) {
  EXPECT_EQ(ADDPDC("C", "ROSSI SPA", env_), (std::vector<std::string>{" 5. 1.   12", rt::PadR("CLIENTI ITALIA", 30)}));
  // A supplier setting naming a master finds the account under any of its sub-masters.
  EXPECT_EQ(ADDPDC("F", "MUELLER GMBH", env_)[0], " 5. 2.    1");
  EXPECT_TRUE(openings_.empty());
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(SubAccountsTest, AMissingAccountIsMadeThroughTheDialogWithTheSubjectsName) {
  Confirm(" 5. 1.   13", "CREDITI", "CLIENTI ITALIA");
  // "ROSSI" is not ROSSI SPA: it gets an account of its own.
  const std::vector<std::string> r = ADDPDC("C", "ROSSI", env_);
  ASSERT_EQ(openings_.size(), 1u);
  // The key is the kind "P" followed by the configured code, " 5. 1".
  EXPECT_EQ(openings_[0].key, "P 5. 1");
  EXPECT_EQ(openings_[0].desMastro, rt::PadR("CREDITI", 30));
  EXPECT_EQ(openings_[0].desStrino, rt::PadR("CLIENTI ITALIA", 30));
  EXPECT_EQ(openings_[0].proposedDes, "ROSSI");
  EXPECT_EQ(openings_[0].proposedCode, "");
  // An empty folder stands for the chart of the working year.
  EXPECT_EQ(folders_seen_[0], "");
  EXPECT_EQ(r, (std::vector<std::string>{" 5. 1.   13", rt::PadR("CLIENTI ITALIA", 30)}));
  PDC pdc;
  ASSERT_TRUE(pdc.SeekCode(" 5. 1.   13", true));
  EXPECT_EQ(pdc.DES_SUBCON(), rt::PadR("ROSSI", 30));
  EXPECT_EQ(pdc.PE(), "P");
}

// A firm without its accounts set up is told once, not at every save, and
// no new-account dialog opens with nowhere to put the account; once the
// master is set the subject gets its account.
TEST_F(SubAccountsTest, AMissingMasterIsSaidOnceAndOpensNoDialog) {
  // ADDPDC remembers whom it has told in a static set that lasts as long as the process, keyed by
  // data folder and kind. The single warning expected here relies on a data folder for which no
  // earlier test has drawn it.
  shell::Glob().accounts.mastroC = "";
  for (const char* name : {"NUOVO SRL", "ALTRO SRL", "NUOVO SRL"}) EXPECT_TRUE(ADDPDC("C", name, env_).empty());
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{
                "Il mastro Clienti non è stato ancora definito nelle 'Preferenze'.\rAlcuni automatismi contabili non "
                "funzioneranno correttamente !\rSi imposta in Servizi > Preferenze > Contabilità, \"Mastro Clienti\"."}));
  EXPECT_TRUE(openings_.empty());
  // The suppliers' master is a setting of its own: said once as well.
  shell::Glob().accounts.mastroF = "";
  EXPECT_TRUE(ADDPDC("F", "FORNITORE SRL", env_).empty());
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 2u);

  // The remembered warning does not block anything: the set is consulted only while the master is
  // blank.
  shell::Glob().accounts.mastroC = " 5. 1";
  Confirm(" 5. 1.   13", "CREDITI", "CLIENTI ITALIA");
  EXPECT_EQ(ADDPDC("C", "NUOVO SRL", env_), (std::vector<std::string>{" 5. 1.   13", rt::PadR("CLIENTI ITALIA", 30)}));
}

// No Confirm call, so the dialog hands back an empty code. Nothing is appended and no error is
// set, which leads to the closing warning.
TEST_F(SubAccountsTest, AnAbandonedDialogIsSaid) {
  EXPECT_TRUE(ADDPDC("C", "NUOVO SRL", env_).empty());
  EXPECT_EQ(openings_.size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{
                "Il. soggetto non è stato inserito nel sottoconto di competenza,\rquindi non potrà essere inserito in "
                "movimenti contabili !"}));
}

// Number 12 already belongs to ROSSI SPA, so the append is refused. The refusal sets a message,
// and an error is shown in place of the general warning.
TEST_F(SubAccountsTest, ACodeTakenMeanwhileIsNotStoredTwice) {
  Confirm(" 5. 1.   12", "CREDITI", "CLIENTI ITALIA");
  EXPECT_TRUE(ADDPDC("C", "VERDI", env_).empty());
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
  PDC pdc;
  pdc.SetOrder("COD");
  EXPECT_EQ(pdc.CountLive(), 6u);
}

TEST_F(SubAccountsTest, AnEarlierYearMakesTheAccountInBothChartsWithOneCode) {
  const std::string next = NextYear();
  // GIALLI makes 45 the highest number over the two charts. The proposal is one more, padded to
  // five places behind the prefix: " 5. 1." and "   46".
  AddAccount("P", " 5. 1.   45", "CREDITI", "CLIENTI ITALIA", "GIALLI", next);
  env_.todayYear = 2025;
  Confirm(" 5. 1.   46", "CREDITI", "CLIENTI ITALIA");
  const std::vector<std::string> r = ADDPDC("C", "VERDI", env_);
  ASSERT_EQ(openings_.size(), 1u);
  EXPECT_EQ(openings_[0].proposedCode, " 5. 1.   46");
  EXPECT_EQ(folders_seen_[0], next);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], " 5. 1.   46");
  EXPECT_EQ(DESPDC(" 5. 1.   46")[3], "VERDI");
  EXPECT_EQ(DESPDC(" 5. 1.   46", next)[3], "VERDI");
}

TEST_F(SubAccountsTest, TheCurrentYearAloneWhenItIsTodaysYear) {
  // The next year is there and listed, but 2024 is not earlier than todayYear 2024, so no code is
  // proposed and the next chart is not consulted.
  NextYear();
  Confirm(" 5. 1.   13", "CREDITI", "CLIENTI ITALIA");
  ADDPDC("C", "VERDI", env_);
  ASSERT_EQ(openings_.size(), 1u);
  EXPECT_EQ(openings_[0].proposedCode, "");
  EXPECT_EQ(folders_seen_[0], "");
}

TEST_F(SubAccountsTest, ASubjectAlreadyNextYearUnderALowerNumberIsRefused) {
  const std::string next = NextYear();
  // Number 5 is not above the highest of this year, which is at least ROSSI SPA's 12. The code
  // cannot be carried over, and the subject is refused without a dialog.
  AddAccount("P", " 5. 1.    5", "CREDITI", "CLIENTI ITALIA", "VERDI", next);
  env_.todayYear = 2025;
  EXPECT_TRUE(ADDPDC("C", "VERDI", env_).empty());
  EXPECT_TRUE(openings_.empty());
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Attenzione il Cliente non può essere inserito nel 'Piano dei Conti' !!!"});
}

TEST_F(SubAccountsTest, ASubjectAlreadyNextYearUnderAFreeNumberKeepsThatCode) {
  const std::string next = NextYear();
  // Number 30 is above the highest of this year, so the code is copied into this year's chart
  // without asking.
  AddAccount("P", " 5. 1.   30", "CREDITI", "CLIENTI ITALIA", "VERDI", next);
  env_.todayYear = 2025;
  EXPECT_EQ(ADDPDC("C", "VERDI", env_)[0], " 5. 1.   30");
  EXPECT_TRUE(openings_.empty());
  EXPECT_EQ(DESPDC(" 5. 1.   30")[3], "VERDI");
}

TEST_F(SubAccountsTest, CustomerAndAgentGetBothSidesAndAFilledSideIsLeftAlone) {
  registry::ANAGRAFI t;
  ASSERT_EQ(data::AppendRecord(t, [&](db::DbServer&) { return t.NOME("ROSSI SPA") && t.T1("X") && t.T5("X"); }),
            data::WriteResult::kWritten);
  // TESTANAPDC works on the current record, so the subject must be found and locked first.
  ASSERT_TRUE(t.FindNome("ROSSI SPA"));
  ASSERT_TRUE(t.RLock());
  shell::Glob().accounts.mastroF = " 5. 3";  // no account under it yet
  Confirm(" 5. 3.    1", "CREDITI", "AGENTI");
  TESTANAPDC(t, env_);
  EXPECT_EQ(t.PDCCLI(), " 5. 1.   12");
  EXPECT_EQ(t.PDCDCLI(), rt::PadR("CLIENTI ITALIA", 30));
  EXPECT_EQ(t.PDCFOR(), " 5. 3.    1");
  EXPECT_EQ(t.PDCDFOR(), rt::PadR("AGENTI", 30));
  // The one opening is the supplier side, asked for by T5; the customer side found ROSSI SPA in
  // the chart.
  EXPECT_EQ(openings_.size(), 1u);
  // Both codes are filled by now, so a second run does not reach ADDPDC.
  TESTANAPDC(t, env_);
  EXPECT_EQ(openings_.size(), 1u);
  t.Unlock();
}

}  // namespace
}  // namespace accounts
