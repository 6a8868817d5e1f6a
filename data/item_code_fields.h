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
  kItemCode,    // the field holds an item code
  kOfItemKind,  // an item code when the record's kind field (FILT) is "I"
  // An item code, but for a job order's top-level node that stands for one
  // of its composition rows (parent "0", the row's number).
  kBelowRows,
  kNotItemCode,  // named like a code, but keys something else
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

// The kind field of kOfItemKind records and the kind that names an item.
inline constexpr char kItemKindField[] = "FILT";
inline constexpr char kItemKind[] = "I";

// Whether a dictionary field name is one the item codes are stored under,
// so that the list must say what it holds.
bool NamedLikeACode(std::string_view field);

}  // namespace data

#endif  // ZUBO_DATA_ITEM_CODE_FIELDS_H_
