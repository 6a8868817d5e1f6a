// Menu commands: both bars carry every command, rights, and the checks the
// dispatcher runs before a command.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ini/ini_file.h"
#include "shell/shell_test_util.h"

namespace commands_test {

using Event = rt::RecordingSink::Event;
using shell::Glob;

// The match is exact and case-sensitive, so "_MAOP" and "MAOP" count as two different commands.
bool Has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The symbols come in three groups: carried by both bars, by the standard bar only, and by the
// manufacturing bar only. Each symbol is looked up in both lists, so an entry that slips into the
// wrong bar fails just like one that is lost.
TEST(MenuBars, CarryTheirCommands) {
  const auto menu1 = shell::CommandsOf(shell::MenuBar(false));
  const auto iMenu = shell::CommandsOf(shell::MenuBar(true));
  for (const char* both :
       {"SELANNO", "_MANUTENZIONE", "SBACK", "_STAMPANTI", "_ALIIVA", "_PAGAMENTI", "_BANCHE", "_CODMERCEOL",
        "_CODTIPO", "_CAUSALI", "_ANAGRAFICA", "_ITEM", "_CALCLISTINI", "_STAMPALISTINI", "_CREASCONTI", "_GRUPPIS",
        "_ACQUISTI", "_VENDITE", "_MOVIALTRI", "_GIACENZA", "_SOTTOSCORTA", "_VOLUMI", "_PREVMAG", "_COSTI",
        "TOTCORR", "_BANCO", "AGENDA_START", "_PRNOTA", "_CONTCAU", "_PIANODEICONTI", "_CECOS", "ESTRATTI",
        "SALDICON", "BILANCIO_P", "BILANCIO_A", "BILANCIO_C", "OPERATORI", "_TRACKFIND", "VIEWFAT", "HelpIndex",
        "HelpAbout"}) {
    EXPECT_TRUE(Has(menu1, both)) << both;
    EXPECT_TRUE(Has(iMenu, both)) << both;
  }
  // Several of these have a near twin in the next list, such as "_PREFERENZE" here and
  // "PREFERENZE" there. The leading underscore is part of the symbol and tells the two bars'
  // commands apart.
  for (const char* only1 : {"_PREFERENZE", "_IMPORWUX", "_MAGAVER", "_CONTASTA", "BILANCIO_E"}) {
    EXPECT_TRUE(Has(menu1, only1)) << only1;
    EXPECT_FALSE(Has(iMenu, only1)) << only1;
  }
  for (const char* onlyI : {"PREFERENZE", "IMPOWUX", "MAGAVER", "CONTASTA", "CLIENTI", "FORNITORI", "MATPRI",
                            "PRODOTTI", "_COMMMAIN", "_MAOP", "MAOP", "_MAUT", "ADDIZIONALI"}) {
    EXPECT_TRUE(Has(iMenu, onlyI)) << onlyI;
    EXPECT_FALSE(Has(menu1, onlyI)) << onlyI;
  }
  // The manufacturing bar has its own menus, the standard bar its own.
  const auto titles = [](const std::vector<shell::MenuItem>& bar) {
    // Popups have no command symbol, so CommandsOf cannot show them; the titles are read from the
    // top-level entries, with the "&" left in.
    std::vector<std::string> t;
    for (const auto& item : bar) t.push_back(item.text);
    return t;
  };
  EXPECT_TRUE(Has(titles(shell::MenuBar(true)), "Produzione"));
  EXPECT_TRUE(Has(titles(shell::MenuBar(true)), "Personale"));
  EXPECT_TRUE(Has(titles(shell::MenuBar(false)), "&Tabelle"));
  EXPECT_TRUE(Has(titles(shell::MenuBar(false)), "&Contabilità"));
  // The fixed indexes pin the order as well as the text: an entry inserted before the second one,
  // at either level, fails here.
  EXPECT_EQ(shell::MenuBar(false)[1].text, "&Magazzino");
  EXPECT_EQ(shell::MenuBar(false)[1].children[1].text, "&Listini e sconti");
}

// The OPERATORI rows show that "M", "A" and an empty letter are all refused, and only "Z" passes.
// The last two rows show other letters getting through to ordinary commands.
TEST(MenuBars, RightsLetters) {
  struct Case {
    const char* command;
    const char* letter;
    bool allowed;
  };
  for (const Case& c : {Case{"OPERATORI", "Z", true}, Case{"OPERATORI", "M", false}, Case{"OPERATORI", "A", false},
                        Case{"OPERATORI", "", false}, Case{"RILASCIATOTLO", "M", false}, Case{"RILASCIATOTLO", "Z", true}, Case{"_ALIIVA", "V", true}, Case{"_PRNOTA", "A", true}}) {
    EXPECT_EQ(shell::CommandAllowed(c.command, c.letter), c.allowed) << c.command << " " << c.letter;
  }
}

// The fixture has its own Commands object, not Commands::Program(), so handlers installed here
// stay out of the program's set. GoogleTest builds a new fixture for each test, so runs_ starts at
// 0.
class DispatchTest : public shell::shelltest::ShellTest {
 protected:
  shell::Commands commands_;
  int runs_ = 0;
};

// The steps build on each other: runs_ reaches 1 at the one permitted dispatch and must still be 1
// after each refusal.
TEST_F(DispatchTest, SessionThenFlagThenTheCommand) {
  Glob().operatorName = "Mario";
  EXPECT_FALSE(commands_.Available("_ALIIVA"));
  EXPECT_FALSE(commands_.Dispatch("_ALIIVA", nullptr, [] { return true; }));
  // The handler checks that the owner given to Dispatch arrives unchanged, here a null pointer.
  commands_.Install("_ALIIVA", [this](QWidget* owner) {
    EXPECT_EQ(owner, nullptr);
    ++runs_;
  });
  EXPECT_TRUE(commands_.Available("_ALIIVA"));

  std::vector<std::string> order;
  // The session check adds an entry each time it is called, so a size of 1 below means one check
  // for one dispatch.
  EXPECT_TRUE(commands_.Dispatch("_ALIIVA", nullptr, [&] { order.push_back("session"); return true; }));
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(order.size(), 1u);

  // A lost session stops the command before anything else.
  EXPECT_FALSE(commands_.Dispatch("_ALIIVA", nullptr, [] { return false; }));
  EXPECT_EQ(runs_, 1);

  // Another workstation works alone on the data: the warning, no command.
  ASSERT_TRUE(ini::IniFile(Glob().SharedIni()).WriteString("Srv", "TotLo", "2Anna"));
  // The session is alive here, so only the flag just written can stop the command.
  EXPECT_FALSE(commands_.Dispatch("_ALIIVA", nullptr, [] { return true; }));
  EXPECT_EQ(runs_, 1);
  const auto warnings = sink_.Texts(Event::Warning);
  // One warning in the whole test means the earlier refusals, for a missing handler and a lost
  // session, gave none. The assertion also guards the access to warnings[0].
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("ANNA ha avviato la manutenzione"), std::string::npos);

  commands_.Remove("_ALIIVA");
  EXPECT_FALSE(commands_.Available("_ALIIVA"));
}

}  // namespace commands_test
