// The categories of due dates (TODO_C): the look-up the editor's save makes
// (FINDCAT) and the additions and removals of the categories window.
//
// Contract:
// - A category is the same as a listed one only when the two are equal with
//   their surrounding blanks ignored: "Ass" is a category of its own beside
//   "Assicurazioni". Names are stored cut to the field's 20 characters.
// - FINDCAT asks (CONFERMA) before listing a category that is not there;
//   an empty text and the program's own category of bank receipts ("Ri.Ba.")
//   do nothing.
// - AddCategory and DeleteCategory write whole records through the record
//   writes; nothing is left half-written.
#ifndef ZUBO_DUEDATES_CORE_CATEGORIES_H_
#define ZUBO_DUEDATES_CORE_CATEGORIES_H_

#include <string>
#include <string_view>
#include <vector>

namespace duedates {

class TODO_C;

void FINDCAT(std::string_view category);

// The listed categories in their order, trailing blanks removed.
std::vector<std::string> CategoryNames();

enum class CategoryResult { kEmpty, kDuplicate, kAdded, kFailed };

// Adds `name` through `table` (left on the new record); kDuplicate shows
// "Categoria già inserita !".
CategoryResult AddCategory(TODO_C& table, std::string_view name);

// True when `name` (surrounding blanks ignored) is listed in `table`.
bool HasCategory(TODO_C& table, std::string_view name);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_CORE_CATEGORIES_H_
