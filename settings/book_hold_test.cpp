#include "settings/book_hold.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "settings/settings_test_support.h"

namespace settings {
namespace book_hold_test {

// Each hold opens a descriptor of its own, so two holds of one process meet
// as two workstations' do.
class BookHoldTest : public testsupport::SettingsFixture {
 protected:
  void SetUp() override {
    testsupport::SettingsFixture::SetUp();
    MakeParac(26);
    SetBookHoldWaits({.save = std::chrono::milliseconds(0), .print = std::chrono::milliseconds(0)});
  }
  void TearDown() override {
    SetBookHoldWaits({});
    testsupport::SettingsFixture::TearDown();
  }
};

TEST_F(BookHoldTest, ASaveWaitsOnlyForThePrintOfABookItsEntryIsPrintedIn) {
  struct Case {
    const char* book;
    const char* type;
    bool kept;
  };
  for (const Case& c : {Case{"G", "G", true}, Case{"G", "A", true}, Case{"G", "B", true}, Case{"V", "V", true},
                        Case{"V", "O", true}, Case{"V", "A", false}, Case{"V", "P", false}, Case{"A", "A", true},
                        Case{"A", "E", false}, Case{"E", "E", true}, Case{"P", "P", true}, Case{"P", "G", false}}) {
    const BookHold print = BookHold::ForPrint(c.book);
    ASSERT_TRUE(print.Held()) << c.book;
    const BookHold save = BookHold::ForSave(c.type, "");
    EXPECT_EQ(save.Held(), !c.kept) << c.book << " " << c.type;
    if (c.kept) {
      EXPECT_NE(save.Refusal().find("È in corso la stampa definitiva del "), std::string::npos);
    }
  }
  // Saves share the books with each other.
  const BookHold first = BookHold::ForSave("V", "");
  EXPECT_TRUE(BookHold::ForSave("V", "").Held());
}

TEST_F(BookHoldTest, APrintIsRefusedInWordsWhileItsBookIsPrintedOrSavedInAndHeldOnceLetGo) {
  {
    const BookHold other = BookHold::ForPrint("V");
    const BookHold print = BookHold::ForPrint("V");
    EXPECT_FALSE(print.Held());
    EXPECT_EQ(print.Refusal(), "La stampa definitiva del Registro Iva Vendite è già in corso su un'altra postazione.");
    EXPECT_TRUE(BookHold::ForPrint("A").Held()) << "another book prints meanwhile";
  }
  {
    const BookHold save = BookHold::ForSave("V", "");
    const BookHold print = BookHold::ForPrint("G");
    EXPECT_FALSE(print.Held());
    EXPECT_NE(print.Refusal().find("Un movimento del Libro Giornale è in corso di registrazione"), std::string::npos)
        << print.Refusal();
  }
  EXPECT_TRUE(BookHold::ForPrint("G").Held());
  EXPECT_FALSE(BookHold::ForPrint("X").Held());
}

}  // namespace book_hold_test
}  // namespace settings
