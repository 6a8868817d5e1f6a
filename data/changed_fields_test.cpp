/*
 * Checks SameValue over a table of value pairs, and the exact wording of ChangedElsewhereWarning
 * for one caption and for two. No database table is needed, since both functions work on plain
 * values.
 */
#include "data/changed_fields.h"

#include <gtest/gtest.h>

#include "platform/rt/date.h"

namespace data {
namespace {

TEST(ChangedFields, ValuesCompareAsTheFieldsStoreThem) {
  struct Case {
    db::Value a, b;
    bool same;
  };
  const Case cases[] = {
      {std::string("ROSSI   "), std::string("ROSSI"), true},
      {std::string(" ROSSI"), std::string("ROSSI"), false},
      {std::string("ROSSI"), std::string("ROSSINI"), false},
      {12.5, 12.5000001, true},
      {12.5, 12.51, false},
      {db::Value(), std::string("   "), true},
      {db::Value(), 0.0, true},
      {db::Value(), false, true},
      {db::Value(), rt::Date(), true},
      {db::Value(), std::string("X"), false},
      {true, db::Value(), false},
      {std::string("0"), 0.0, false},
  };
  for (const Case& c : cases) {
    // Both orders are tried because SameValue handles a missing value on the left and on the right
    // in separate branches. The variant indexes printed on failure tell which kinds were compared.
    EXPECT_EQ(SameValue(c.a, c.b), c.same) << c.a.index() << "/" << c.b.index();
    EXPECT_EQ(SameValue(c.b, c.a), c.same) << c.b.index() << "/" << c.a.index();
  }
}

TEST(ChangedFields, TheWarningNamesTheFieldsChangedElsewhere) {
  EXPECT_EQ(ChangedElsewhereWarning("Modificato altrove.", {"Note"}),
            "Modificato altrove.\rIl campo Note ora mostra il dato salvato: controllare e salvare di nuovo.");
  EXPECT_EQ(ChangedElsewhereWarning("Modificato altrove.", {"Note", "CAB"}),
            "Modificato altrove.\rI campi Note, CAB ora mostrano i dati salvati: controllare e salvare di nuovo.");
}

}  // namespace
}  // namespace data
