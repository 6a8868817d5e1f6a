#include "accounts/testpcon.h"

#include <gtest/gtest.h>

#include "accounts/accounts_test_support.h"

namespace accounts {
namespace {

using testsupport::AccountsTest;

shell::AccountSettings AllSet() {
  shell::AccountSettings s;
  s.ivaV = " 7. 1.    1";
  s.ivaO = " 7. 1.    1";
  s.ivaA = " 7. 1.    1";
  s.mastroC = " 5. 1";
  s.mastroF = " 5";
  s.mastroCas = " 7";
  s.ivaR = " 7. 1.    1";
  s.utilP = " 5. 2.    1";
  s.utilC = "70. 1.    1";
  return s;
}

TEST_F(AccountsTest, SettingsThatNameAccountsOfTheRightKindPass) {
  SmallChart();
  EXPECT_TRUE(TESTPCON(AllSet()).empty());
}

TEST_F(AccountsTest, EachSettingInTroubleGetsOneLine) {
  SmallChart();
  shell::AccountSettings s = AllSet();
  s.ivaO = "";
  s.ivaA = "   ";
  s.mastroF = " 9";             // no account under it
  s.ivaR = "60. 1.    1";       // profit and loss, where a balance-sheet account is wanted
  s.utilC = " 5. 1.   12";      // balance sheet, where the year's result is profit and loss
  EXPECT_EQ(TESTPCON(s), (std::vector<std::string>{
                             "- Sottoconto Iva Corrispettivi (non impostato)",
                             "- Sottoconto Iva Acquisti (non impostato)",
                             "- Mastro Fornitori (inesistente nel piano dei conti)",
                             "- Sottoconto Riepilogo Iva (conto patrimoniale)",
                             "- Sottoconto Utile/Perdita di esercizio (conto economico)",
                         }));
}

TEST_F(AccountsTest, AnEmptyChartFindsNoSettingAndEmptySettingsAreReportedAsSuch) {
  shell::AccountSettings empty;
  EXPECT_EQ(TESTPCON(empty).size(), 9u);
  EXPECT_EQ(TESTPCON(empty)[0], "- Sottoconto Iva Vendite (non impostato)");
  EXPECT_EQ(TESTPCON(AllSet())[8], "- Sottoconto Utile/Perdita di esercizio (inesistente nel piano dei conti)");
}

// The order of the setup is said while the chart is empty, with the menus
// of the menu bar in use, and no more once it holds an account.
TEST_F(AccountsTest, TheSetupOrderIsSaidOnlyWhileTheChartIsEmpty) {
  for (const bool manufacturing : {false, true}) {
    const std::string order = SetupOrder(manufacturing);
    const std::string menu = manufacturing ? "Amministrazione" : "Tabelle";
    EXPECT_NE(order.find("1. '" + menu + " > Piano dei Conti'"), std::string::npos) << order;
    EXPECT_NE(order.find("2. '" + menu + " > Causali Contabili'"), std::string::npos) << order;
    EXPECT_LT(order.find("Piano dei Conti"), order.find("Preferenze"));
  }
  SmallChart();
  EXPECT_EQ(SetupOrder(false), "");
}

}  // namespace
}  // namespace accounts
