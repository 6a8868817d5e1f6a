#include "settings/book_hold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/processes.h"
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
    SetBookHoldWait({});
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

// The wait a save shows: only while a print of its books holds it, naming
// the book; the save goes on once the print lets go, and is refused in the
// same words, holding nothing, when the clerk stops waiting.
TEST_F(BookHoldTest, ASaveShowsItsWaitForAPrintAndGoesOnOrStopsAsTheWaitEnds) {
  struct Case {
    const char* type;
    bool clerkStops;
    bool waits;
    bool held;
  };
  SetBookHoldWaits({.save = std::chrono::seconds(30), .print = std::chrono::milliseconds(0)});
  for (const Case& c : {Case{"V", false, true, true}, Case{"V", true, true, false}, Case{"A", true, false, true}}) {
    std::optional<BookHold> print = BookHold::ForPrint("V");
    ASSERT_TRUE(print->Held());
    std::vector<std::string> shown;
    SetBookHoldWait([&](const std::function<std::optional<std::string>()>& step) {
      for (;;) {
        const std::optional<std::string> words = step();
        if (!words) return true;
        shown.push_back(*words);
        if (shown.size() == 2) {
          if (c.clerkStops) return false;
          print.reset();
        }
      }
    });
    const BookHold save = BookHold::ForSave(c.type, "");
    SetBookHoldWait({});
    EXPECT_EQ(save.Held(), c.held) << c.type << c.clerkStops;
    if (!c.waits) {
      EXPECT_THAT(shown, ::testing::IsEmpty());
      continue;
    }
    EXPECT_THAT(shown, ::testing::Each(std::string("È in corso la stampa definitiva del Registro Iva Vendite su "
                                                   "un'altra postazione:\rl'operazione prosegue al suo termine.")));
    if (!c.held) {
      EXPECT_EQ(save.Refusal(), "È in corso la stampa definitiva del Registro Iva Vendite su un'altra postazione.");
      EXPECT_TRUE(BookHold::ForPrint("G").Held()) << "the stopped save holds nothing";
    }
  }
}

// A payment's entry being made is seen from anywhere while its proposal's
// mark is held, told apart as this program's or another workstation's, and
// is gone with the mark or with the process that held it; the book holds
// are not touched by it.
TEST_F(BookHoldTest, APaymentsEntryBeingMadeIsSeenWhereItsMarkIsHeld) {
  using Where = EntryProposalMark::Where;
  {
    const EntryProposalMark mark = EntryProposalMark::Take("", 7);
    const EntryProposalMark second = EntryProposalMark::Take("", 7);
    EXPECT_EQ(EntryProposalMark::Of("", 7), Where::kHere);
    EXPECT_EQ(EntryProposalMark::Of("", 8), Where::kNowhere);
    EXPECT_TRUE(BookHold::ForPrint("G").Held());
  }
  EXPECT_EQ(EntryProposalMark::Of("", 7), Where::kNowhere);
  {
    testing_support::HoldingProcess elsewhere(
        [] { return std::make_shared<EntryProposalMark>(EntryProposalMark::Take("", 7)); });
    ASSERT_TRUE(elsewhere.ready());
    EXPECT_EQ(EntryProposalMark::Of("", 7), Where::kElsewhere);
    elsewhere.LetGo();
  }
  EXPECT_EQ(EntryProposalMark::Of("", 7), Where::kNowhere);
}

}  // namespace book_hold_test
}  // namespace settings
