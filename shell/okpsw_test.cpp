// Login: hashes, the first start of a data folder, good and bad attempts,
// the third failure, and a table taken over from an older data folder.
#include "shell/okpsw.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/db/dbserver.h"
#include "shell/oper.h"
#include "shell/password.h"
#include "shell/quick_password_hashes.h"
#include "shell/shell_test_util.h"

namespace okpsw_test {

using Event = rt::RecordingSink::Event;
using Result = shell::Login::Result;
using shell::Glob;

TEST(Password, HashChecksAndIsNeverThePassword) {
  const auto hash = shell::HashPassword("Segreta!1");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(shell::IsPasswordHash(*hash));
  EXPECT_EQ(hash->find("Segreta"), std::string::npos);
  EXPECT_LE(hash->size(), 128u);  // fits OPER.PSW
  EXPECT_TRUE(shell::VerifyPassword(*hash, "Segreta!1"));
  EXPECT_TRUE(shell::VerifyPassword(*hash + "   ", "Segreta!1"));  // as read back from a padded field
  EXPECT_FALSE(shell::VerifyPassword(*hash, "segreta!1"));
  EXPECT_FALSE(shell::VerifyPassword(*hash, ""));
  // Salted: the same password never gives the same text twice.
  EXPECT_NE(*shell::HashPassword("Segreta!1"), *hash);
  // A stored text that is no hash of ours never matches, not even itself.
  EXPECT_FALSE(shell::VerifyPassword("Segreta!1", "Segreta!1"));
  EXPECT_FALSE(shell::VerifyPassword("", ""));
}

// Tests hash at a small cost; the program keeps its own, and a hash stored
// with the small cost is checked by the parameters it carries.
TEST(Password, AQuickHashOfTheTestsVerifiesByItsOwnCostAndTheProgramKeepsItsCost) {
  std::optional<std::string> quick;
  {
    shell::QuickPasswordHashes inTests;
    quick = shell::HashPassword("Segreta!1");
  }
  ASSERT_TRUE(quick);
  EXPECT_TRUE(shell::IsPasswordHash(*quick));
  EXPECT_TRUE(shell::VerifyPassword(*quick, "Segreta!1"));
  EXPECT_FALSE(shell::VerifyPassword(*quick, "segreta!1"));
  EXPECT_NE(crypto_pwhash_str_needs_rehash(quick->c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE),
            0);
  const auto program = shell::HashPassword("Segreta!1");
  ASSERT_TRUE(program);
  EXPECT_EQ(crypto_pwhash_str_needs_rehash(program->c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE),
            0);
}

class LoginTest : public shell::shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    login_.emplace(Glob().dataFolder);
    ASSERT_TRUE(login_->Prepare());
  }
  // Made in SetUp, once the data folder is set.
  shell::Login& login() { return *login_; }
  std::optional<shell::Login> login_;
};

TEST_F(LoginTest, FirstStartAsksTheAdministratorPasswordOnce) {
  EXPECT_EQ(shell::Login::AdministratorName(), "sovrintendente");
  EXPECT_TRUE(login().NeedsAdministratorPassword());
  // The name alone grants nothing.
  EXPECT_EQ(login().OKPSW("sovrintendente", ""), Result::kRefused);
  EXPECT_TRUE(Glob().operatorName.empty());

  EXPECT_FALSE(login().SetAdministratorPassword("", ""));
  EXPECT_FALSE(login().SetAdministratorPassword("uno", "due"));
  EXPECT_TRUE(login().NeedsAdministratorPassword());
  ASSERT_TRUE(login().SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
  EXPECT_FALSE(login().NeedsAdministratorPassword());

  shell::OPER table(Glob().dataFolder, true);
  ASSERT_TRUE(table.SeekOperator("sovrintendente"));
  EXPECT_EQ(table.Row().rights, "Z");
  EXPECT_TRUE(shell::IsPasswordHash(table.Row().psw));
  EXPECT_EQ(testing_support::ReadFileBytes(data_.file("oper.tdz")).find("Pw-Admin"), std::string::npos);
  EXPECT_EQ(EventsLog().find("Pw-Admin"), std::string::npos);
}

TEST_F(LoginTest, GoodAndBadAttempts) {
  ASSERT_TRUE(login().SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
  std::string error;
  ASSERT_TRUE(shell::SetOperator(Glob().dataFolder, "Anna", "A", "anna-pw", "07", &error)) << error;
  sink_.Clear();

  EXPECT_EQ(login().OKPSW("Anna", "sbagliata"), Result::kRefused);
  EXPECT_EQ(login().OKPSW("Nessuno", "anna-pw"), Result::kRefused);
  EXPECT_EQ(login().Failures(), 2);
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 2u);
  EXPECT_EQ(login().OKPSW("  Anna ", "anna-pw"), Result::kOk);
  EXPECT_EQ(Glob().operatorName, "Anna");
  EXPECT_EQ(Glob().rightsLetter, "A");
  EXPECT_EQ(login().Failures(), 0);

  EXPECT_EQ(login().OKPSW("sovrintendente", "Pw-Admin"), Result::kOk);
  EXPECT_EQ(Glob().rightsLetter, "Z");

  // Failures are logged with the name, never with the password.
  const std::string log = EventsLog();
  EXPECT_NE(log.find("Anna"), std::string::npos);
  EXPECT_NE(log.find("Nessuno"), std::string::npos);
  EXPECT_EQ(log.find("sbagliata"), std::string::npos);
  EXPECT_EQ(log.find("anna-pw"), std::string::npos);

  // A new password replaces the old one.
  ASSERT_TRUE(shell::SetOperator(Glob().dataFolder, "Anna", "V", "nuova", std::nullopt, &error));
  EXPECT_EQ(login().OKPSW("Anna", "anna-pw"), Result::kRefused);
  EXPECT_EQ(login().OKPSW("Anna", "nuova"), Result::kOk);
  EXPECT_EQ(Glob().rightsLetter, "V");
  shell::OPER table(Glob().dataFolder, true);
  ASSERT_TRUE(table.SeekOperator("Anna"));
  EXPECT_EQ(table.Row().code, "07");  // the till code is kept
  EXPECT_EQ(table.Rows().size(), 2u);
}

// Operator names are compared without regard to case: "SOVRINTENDENTE"
// and "sovrintendente" are one operator, with the administrator's rights.
TEST_F(LoginTest, NamesMatchWithoutRegardToCaseAndTheOnlyOperatorIsOffered) {
  EXPECT_EQ(login().OnlyOperator(), "");
  ASSERT_TRUE(login().SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
  EXPECT_EQ(login().OnlyOperator(), "sovrintendente");
  for (const char* name : {"SOVRINTENDENTE", "Sovrintendente", " sovrintendente "}) {
    EXPECT_EQ(login().OKPSW(name, "Pw-Admin"), Result::kOk) << name;
    EXPECT_EQ(Glob().rightsLetter, "Z") << name;
  }
  std::string error;
  ASSERT_TRUE(shell::SetOperator(Glob().dataFolder, "Anna", "A", "anna-pw", std::nullopt, &error)) << error;
  EXPECT_EQ(login().OnlyOperator(), "");
  EXPECT_EQ(login().OKPSW("ANNA", "anna-pw"), Result::kOk);
  EXPECT_EQ(Glob().operatorName, "Anna");
  // The same name in another case changes the one operator, adding no row.
  ASSERT_TRUE(shell::SetOperator(Glob().dataFolder, "anna", "V", std::nullopt, std::nullopt, &error)) << error;
  shell::OPER table(Glob().dataFolder, true);
  EXPECT_EQ(table.Rows().size(), 2u);
  // The password itself still matches exactly.
  EXPECT_EQ(login().OKPSW("anna", "ANNA-PW"), Result::kRefused);
}

TEST_F(LoginTest, TheThirdFailureEndsTheRun) {
  ASSERT_TRUE(login().SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
  sink_.Clear();
  EXPECT_EQ(login().OKPSW("sovrintendente", "a"), Result::kRefused);
  EXPECT_EQ(login().OKPSW("sovrintendente", "b"), Result::kRefused);
  EXPECT_EQ(login().OKPSW("sovrintendente", "c"), Result::kEnd);
  const auto errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[2].find("Il programma viene chiuso"), std::string::npos);
  EXPECT_TRUE(Glob().operatorName.empty());
}

TEST_F(LoginTest, TakenOverTableWithEncipheredPasswordsIsTreatedAsNew) {
  // An operators' table of an older data folder: passwords enciphered, the
  // rights letter their first character.
  {
    shell::OPER table(Glob().dataFolder);
    ASSERT_TRUE(table.IsOpen());
    for (const char* name : {"sovrintendente", "Luca"}) {
      ASSERT_TRUE(table.Append());
      ASSERT_TRUE(table.FieldPut("OPERATORE", std::string(name)));
      ASSERT_TRUE(table.FieldPut("PSW", std::string("Z\x8f\x91q7")));
      ASSERT_TRUE(table.Commit());
      table.Unlock();
    }
  }
  EXPECT_TRUE(login().NeedsAdministratorPassword());
  EXPECT_EQ(login().OKPSW("Luca", "Z\x8f\x91q7"), Result::kRefused);
  ASSERT_TRUE(login().SetAdministratorPassword("Pw-Admin", "Pw-Admin"));
  EXPECT_FALSE(login().NeedsAdministratorPassword());
  EXPECT_EQ(shell::OPER(Glob().dataFolder, true).Rows().size(), 2u);  // the row was replaced, not added
  EXPECT_EQ(login().OKPSW("sovrintendente", "Pw-Admin"), Result::kOk);
}

}  // namespace okpsw_test
