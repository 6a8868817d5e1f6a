// Releasing a stale exclusive flag: only after the confirmation, logged.
#include "shell/release_flag.h"

#include <gtest/gtest.h>

#include "base/totlo.h"
#include "platform/ini/ini_file.h"
#include "shell/shell_test_util.h"

namespace release_flag_test {

using Event = rt::RecordingSink::Event;
using shell::Glob;

class ReleaseFlagTest : public shell::shelltest::ShellTest {};

TEST_F(ReleaseFlagTest, ConfirmedReleaseOfAnotherHoldersFlag) {
  Glob().operatorName = "sovrintendente";
  EXPECT_FALSE(shell::ReleaseStaleFlag());  // free: nothing to do
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);

  ASSERT_TRUE(ini::IniFile(Glob().SharedIni()).WriteString("Srv", "TotLo", "3Anna"));
  sink_.AnswerNext(false);
  EXPECT_FALSE(shell::ReleaseStaleFlag());
  EXPECT_EQ(shell::TotloValue(), "3Anna");
  sink_.AnswerNext(true);
  EXPECT_TRUE(shell::ReleaseStaleFlag());
  EXPECT_EQ(shell::TotloValue(), "");
  const auto questions = sink_.Texts(Event::Question);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find("ANNA sta generando un nuovo anno di esercizio"), std::string::npos);
  EXPECT_NE(EventsLog().find("Rilasciato l'uso esclusivo degli archivi di Anna"), std::string::npos);
  EXPECT_TRUE(shell::TOTLO("1"));
}

}  // namespace release_flag_test
