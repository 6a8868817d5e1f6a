/*
 * Exercises the category list through its public calls, reading it back with CategoryNames so that
 * the stored names are checked as well as the returned results. Messages and questions are read
 * from sink_, where a test also queues its answers.
 */
#include "duedates/core/categories.h"

#include <gtest/gtest.h>

#include "duedates/core/duedates_test_support.h"
#include "duedates/core/todo_c.h"

namespace duedates {
namespace {

using Event = rt::RecordingSink::Event;

class CategoriesTest : public testsupport::DueDatesTest {};

TEST_F(CategoriesTest, AddingRefusesOnlyTheSameName) {
  TODO_C table;
  EXPECT_EQ(AddCategory(table, "Assicurazioni"), CategoryResult::kAdded);
  EXPECT_EQ(AddCategory(table, "  Assicurazioni "), CategoryResult::kDuplicate);
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Categoria già inserita !"});
  // A name that begins a listed one, or that a listed one begins, is new.
  EXPECT_EQ(AddCategory(table, "Ass"), CategoryResult::kAdded);
  EXPECT_EQ(AddCategory(table, "Assicurazioni auto"), CategoryResult::kAdded);
  EXPECT_EQ(AddCategory(table, "   "), CategoryResult::kEmpty);
  // The field keeps 20 characters, so this 34-character name is stored as "Una categoria davver".
  EXPECT_EQ(AddCategory(table, "Una categoria davvero troppo lunga"), CategoryResult::kAdded);
  // The list comes back in name order: "Ass", added second, stands first.
  EXPECT_EQ(CategoryNames(), (std::vector<std::string>{"Ass", "Assicurazioni", "Assicurazioni auto",
                                                       "Una categoria davver"}));
}

TEST_F(CategoriesTest, FindcatAsksOnceForANewNameAndListsItOnYes) {
  {
    TODO_C table;
    AddCategory(table, "Tasse");
  }
  FINDCAT("");
  FINDCAT("Tasse   ");
  EXPECT_TRUE(sink_.Entries().empty());
  // Queued before the call, because FINDCAT asks its question while it runs.
  sink_.AnswerNext(false);
  FINDCAT("Affitti");
  EXPECT_EQ(CategoryNames(), std::vector<std::string>{"Tasse"});
  sink_.AnswerNext(true);
  FINDCAT("Affitti");
  EXPECT_EQ(CategoryNames(), (std::vector<std::string>{"Affitti", "Tasse"}));
  // Four calls, two questions: a refused name is not remembered, so "Affitti" is asked about
  // again.
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 2u);
  EXPECT_NE(sink_.Texts(Event::Question)[0].find("vuoi inserirla ora ?"), std::string::npos);
}

}  // namespace
}  // namespace duedates
