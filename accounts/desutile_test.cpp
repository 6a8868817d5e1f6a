/*
 * Checks how an account description splits into its first word, the opposite word and the rest.
 * The first two tests call ResultWords directly on descriptions padded to 30 characters, so they
 * need no tables. The last adds accounts to a chart and goes through DESUTILE, which also covers
 * the lookup by the codes in the settings.
 */
#include "accounts/desutile.h"

#include <gtest/gtest.h>

#include "accounts/accounts_test_support.h"
#include "base/globals.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

using testsupport::AccountsTest;

TEST(ResultWords, OppositeWordAndLetterCaseFollowTheFirstWord) {
  struct Case {
    const char* description;
    const char* first;
    const char* opposite;
    const char* rest;
  };
  const Case cases[] = {
      {"UTILE D'ESERCIZIO", "UTILE", "PERDITA", " D'ESERCIZIO"},
      {"Utile d'esercizio", "Utile", "Perdita", " d'esercizio"},
      {"UTILI PORTATI A NUOVO", "UTILI", "PERDITE", " PORTATI A NUOVO"},
      {"AVANZO DI GESTIONE", "AVANZO", "DISAVANZO", " DI GESTIONE"},
      {"Risultato d'esercizio", "Risultato", "Risultato Passivo", " d'esercizio"},
      {"RISULTATO D'ESERCIZIO", "RISULTATO", "RISULTATO PASSIVO", " D'ESERCIZIO"},
      {"risultato", "risultato", "risultato passivo", " "},
      {"UTILEDIESERCIZIOPORTATOANUOVOX", "UTILEDIESERCIZIOPORTATOANUOVOX", "UTILEDIESERCIZIOPORTATOANUOVOX PASSIVO", ""},
      {"Xy", "Xy", "Xy Passivo", " "},
  };
  for (const Case& c : cases) {
    // The padding shapes the rest: "risultato" takes 9 characters and leaves 21 blanks, while the
    // description of 30 letters has no blank and leaves an empty rest.
    const auto row = ResultWords(rt::PadR(c.description, 30));
    EXPECT_EQ(row[0], c.first) << c.description;
    EXPECT_EQ(row[1], c.opposite) << c.description;
    // The rest runs to the end of the field, its blanks included.
    const std::string rest = *c.rest ? rt::PadR(c.rest, 30 - static_cast<long>(row[0].size())) : "";
    EXPECT_EQ(row[2], rest) << c.description;
  }
}

TEST(ResultWords, ADescriptionNamingBothResultsReadsWithOneWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"UTILE PERDITA ESERCIZIO", "PERDITA ESERCIZIO"},
      {"UTILE (PERDITA) D'ESERCIZIO", "PERDITA D'ESERCIZIO"},
      {"UTILE/PERDITA ESERCIZIO", "PERDITA ESERCIZIO"},
      {"Utile / perdita d'esercizio", "Perdita d'esercizio"},
      {"UTILE PERDITAX", "PERDITA PERDITAX"},
  };
  for (const auto& [description, loss] : cases) {
    const auto row = ResultWords(rt::PadR(description, 30));
    EXPECT_EQ(row[0] == "UTILE" || row[0] == "Utile", true) << description;
    // The opposite word joined to the rest must read as one name: " (PERDITA) D'ESERCIZIO" loses
    // "(PERDITA)" and gives "PERDITA D'ESERCIZIO". PERDITAX stays whole because a letter follows
    // the matched word.
    EXPECT_EQ(rt::RTrim(row[1] + row[2]), loss) << description;
  }
}

TEST_F(AccountsTest, ResultTextsOfTheTwoSettingsOrTheEmptyRow) {
  shell::GlobalsGuard guard;
  AddAccount("P", "20. 1.    1", "PATRIMONIO NETTO", "RISULTATI", "UTILI PORTATI A NUOVO");
  AddAccount("E", "90. 1.    1", "RISULTATO", "RISULTATO", "Utile d'esercizio");
  shell::Glob().accounts.utilC = "90. 1.    1";
  shell::Glob().accounts.utilP = "20. 1.    1";
  ResultTexts texts = DESUTILE();
  // utilC fills row 0 and utilP row 1, whatever the order in which the accounts were added.
  EXPECT_EQ(texts[0][1], "Perdita");
  EXPECT_EQ(texts[1][1], "PERDITE");
  shell::Glob().accounts.utilC = "";
  // No account was added with this code, so the search fails and row 1 falls back to the fixed
  // row.
  shell::Glob().accounts.utilP = "30. 1.    1";
  texts = DESUTILE();
  const std::array<std::string, 3> none = {"", " passivo", ""};
  EXPECT_EQ(texts[0], none);
  EXPECT_EQ(texts[1], none);
}

}  // namespace
}  // namespace accounts
