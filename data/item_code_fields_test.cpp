#include "data/item_code_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/strufilapp.h"

namespace data {
namespace {

// A field named like a code that the list does not classify would be left
// out of the item-code conversion, or rewritten when it keys something else:
// either way a stored key is lost for good.
TEST(ItemCodeFields, EveryCodeLikeFieldOfTheDictionaryIsClassified) {
  std::set<std::string> listed;
  for (const CodeField& f : ItemCodeFieldList()) listed.insert(std::string(f.table) + "." + std::string(f.field));
  std::set<std::string> found;
  for (const TableDef* t : AllTables()) {
    if (t->folder == Folder::kProgram) continue;
    for (const FieldDef& f : t->fields) {
      if (NamedLikeACode(f.name)) found.insert(std::string(t->symbol) + "." + std::string(f.name));
    }
  }
  EXPECT_EQ(listed, found);
}

TEST(ItemCodeFields, ListedItemCodesHoldAThirteenCharacterCode) {
  for (const CodeField& f : ItemCodeFieldList()) {
    const TableDef* t = FindTable(f.table);
    ASSERT_NE(t, nullptr) << f.table;
    const int pos = FieldIndex(*t, f.field);
    ASSERT_GE(pos, 0) << f.table << "." << f.field;
    if (f.use == CodeUse::kNotItemCode) continue;
    EXPECT_GE(t->fields[pos].len, 13) << f.table << "." << f.field;
    EXPECT_EQ(t->fields[pos].type, 'C') << f.table << "." << f.field;
  }
}

}  // namespace
}  // namespace data
