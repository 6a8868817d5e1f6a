// Help pages: topic names to page files, and only pages that exist open.
#include "shell/help.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/shell_test_util.h"

namespace help_test {

using Event = rt::RecordingSink::Event;

TEST(Help, PageNames) {
  struct Case {
    const char* topic;
    const char* page;
  };
  for (const Case& c : {Case{"HelpIndex", "index.html"}, Case{"Prima nota dettaglio", "prima_nota_dettaglio.html"},
                        Case{"ARTICOLI_DETTAGLIO", "articoli_dettaglio.html"},
                        Case{"Movimenti diversi", "movimenti_diversi.html"},
                        Case{"Gstione Movimenti Diversi", "movimenti_diversi.html"},
                        Case{"TAB_CECO", "tab_ceco.html"}, Case{"---", "___.html"},
                        Case{"Piano Dei Conti", "piano_dei_conti.html"}}) {
    EXPECT_EQ(shell::HelpPageName(c.topic), c.page) << c.topic;
  }
}

class HelpTest : public shell::shelltest::ShellTest {};

TEST_F(HelpTest, OnlyAnExistingPageOpens) {
  shell::Glob().installFolder = program_.path();
  EXPECT_FALSE(shell::ShowHelp("Preferenze"));
  std::filesystem::create_directories(program_.path() + "help");
  ASSERT_TRUE(testing_support::WriteFileBytes(program_.file("help/preferenze.html"), "<html></html>"));
  EXPECT_TRUE(shell::ShowHelp("Preferenze"));
  EXPECT_EQ(sink_.Texts(Event::Viewer), (std::vector<std::string>{program_.file("help/preferenze.html")}));
  shell::Glob().installFolder.clear();
  EXPECT_FALSE(shell::HelpPage("", "Preferenze"));
}

}  // namespace help_test
