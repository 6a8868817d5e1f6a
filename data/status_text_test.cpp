#include "data/status_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace data {
namespace {

// Every failure kind reads as an Italian sentence and never repeats the
// engine's English text, which a user could not act on.
TEST(StatusTextTest, EveryFailureKindHasItsOwnItalianSentence) {
  const db::Status failures[] = {
      db::Status::NotFound("no such tag"),        db::Status::Corrupt("bad header length"),
      db::Status::IOError("pwrite failed"),       db::Status::Locked("record held"),
      db::Status::InvalidArgument("too wide"),    db::Status::NotSupported("varchar"),
      db::Status::AlreadyExists("file exists"),   db::Status::StaleIndex("writer died"),
  };
  std::set<std::string> seen;
  for (const db::Status& s : failures) {
    const std::string text = StatusText(s);
    EXPECT_FALSE(text.empty()) << s.ToString();
    EXPECT_EQ(text.find(s.message()), std::string::npos) << text;
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
  EXPECT_EQ(StatusText(db::Status::OK()), "");
}

}  // namespace
}  // namespace data
