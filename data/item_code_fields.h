// Which stored fields name an item, kept beside the data dictionary so that
// a table or field added there is classified here too. The item-code
// conversion rewrites exactly the fields listed as item codes; a field that
// looks like a code but keys something else is listed as kept, with why.
#ifndef ZUBO_DATA_ITEM_CODE_FIELDS_H_
#define ZUBO_DATA_ITEM_CODE_FIELDS_H_

#include <span>
#include <string_view>

namespace data {

enum class CodeUse {
  kItemCode,       // the field holds an item code
  kItemReference,  // a kind letter, then a key: "I" + item code names an item
  kNotItemCode,    // named like a code, but keys something else
};

struct CodeField {
  std::string_view table;  // dictionary symbol, upper case
  std::string_view field;
  CodeUse use;
};

// Every code-like field of the data folder's and the year folders' tables,
// grouped by table. The work tables of the program folder are rebuilt at
// each use and are not listed.
std::span<const CodeField> ItemCodeFieldList();

// The kind letter of kItemReference texts that names an item.
inline constexpr char kItemReferenceKind = 'I';

// Whether a dictionary field name is one the item codes are stored under,
// so that the list must say what it holds.
bool NamedLikeACode(std::string_view field);

}  // namespace data

#endif  // ZUBO_DATA_ITEM_CODE_FIELDS_H_
